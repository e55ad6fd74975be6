#pragma once
#include <QString>

// Paths of the system's own files are relative to the folder of the executable,
// never to the working folder. Tests may point the "executable folder" elsewhere.
//
// The data files (langs/, translit/, help/) lie beside the executable in the build tree and
// in <prefix>/share/brisklane when the program is installed in <prefix>/bin. The settings
// file kyv.ini lies beside the executable while that folder can be written, else in the
// user's configuration folder (~/.config/Brisklane/kyv.ini).
namespace app_paths {

QString executableDir();
void overrideExecutableDir(const QString &dir); // empty restores the real one
QString besideExecutable(const QString &relative);
// The same, but each part of the relative path matches an existing entry regardless of case,
// as file names do on the desktop the program's data files come from ("English.INI" is found
// for "langs/english.ini"). Parts with no match are kept as given.
QString findBesideExecutable(const QString &relative);

// The folder of the data files: beside the executable when it holds them (or when the
// installed folder is absent too), else the installed one.
QString dataDir();
QString dataFile(const QString &relative);
// dataFile() with the case-blind match of findBesideExecutable().
QString findDataFile(const QString &relative);

// kyv.ini as the program reads and writes it; the per-user file's folder is made when missing.
QString settingsFile();

} // namespace app_paths
