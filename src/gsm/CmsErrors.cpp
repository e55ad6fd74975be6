/*
 * Turns a +CMS ERROR code into readable text. It first looks the code up exactly in a constant
 * table, using a binary search over code order, and then falls back to range rules for codes the
 * table lacks. describe puts the code and that text on one line.
 */
#include "gsm/CmsErrors.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

// One table row; meaning points at a string literal with static storage, so meaning() can convert
// it without anyone owning it.
struct Entry {
  int code;
  const char *meaning;
};

// Sorted by code.
constexpr std::array<Entry, 73> kMeanings = {{
    // 3GPP TS 24.011, E.2: RP causes of a mobile originating message
    {1, "unassigned (unallocated) number"},
    {8, "operator determined barring"},
    {10, "call barred"},
    {17, "network failure"},
    {21, "short message transfer rejected"},
    {22, "memory capacity exceeded"},
    {27, "destination out of service"},
    {28, "unidentified subscriber"},
    {29, "facility rejected"},
    {30, "unknown subscriber"},
    {38, "network out of order"},
    {41, "temporary failure"},
    {42, "congestion"},
    {47, "resources unavailable, unspecified"},
    {50, "requested facility not subscribed"},
    {69, "requested facility not implemented"},
    {81, "invalid short message transfer reference value"},
    {95, "semantically incorrect message"},
    {96, "invalid mandatory information"},
    {97, "message type non-existent or not implemented"},
    {98, "message not compatible with short message protocol state"},
    {99, "information element non-existent or not implemented"},
    {111, "protocol error, unspecified"},
    {127, "interworking, unspecified"},
    // 3GPP TS 23.040, 9.2.3.22: TP failure causes
    {128, "telematic interworking not supported"},
    {129, "short message type 0 not supported"},
    {130, "cannot replace short message"},
    {143, "unspecified TP-PID error"},
    {144, "data coding scheme (alphabet) not supported"},
    {145, "message class not supported"},
    {159, "unspecified TP-DCS error"},
    {160, "command cannot be actioned"},
    {161, "command unsupported"},
    {175, "unspecified TP-Command error"},
    {176, "TPDU not supported"},
    {192, "SC busy"},
    {193, "no SC subscription"},
    {194, "SC system failure"},
    {195, "invalid SME address"},
    {196, "destination SME barred"},
    {197, "SM rejected, duplicate SM"},
    {198, "TP-VPF not supported"},
    {199, "TP-VP not supported"},
    {208, "(U)SIM SMS storage full"},
    {209, "no SMS storage capability in (U)SIM"},
    {210, "error in MS"},
    {211, "memory capacity exceeded"},
    {212, "(U)SIM Application Toolkit busy"},
    {213, "(U)SIM data download error"},
    {255, "unspecified error cause"},
    // 3GPP TS 27.005, 3.2.5: the modem's own
    {300, "ME failure"},
    {301, "SMS service of ME reserved"},
    {302, "operation not allowed"},
    {303, "operation not supported"},
    {304, "invalid PDU mode parameter"},
    {305, "invalid text mode parameter"},
    {310, "(U)SIM not inserted"},
    {311, "(U)SIM PIN required"},
    {312, "PH-(U)SIM PIN required"},
    {313, "(U)SIM failure"},
    {314, "(U)SIM busy"},
    {315, "(U)SIM wrong"},
    {316, "(U)SIM PUK required"},
    {317, "(U)SIM PIN2 required"},
    {318, "(U)SIM PUK2 required"},
    {320, "memory failure"},
    {321, "invalid memory index"},
    {322, "memory full"},
    {330, "SMSC address unknown"},
    {331, "no network service"},
    {332, "network timeout"},
    {340, "no +CNMA acknowledgement expected"},
    {500, "unknown error"},
}};

// meaning's lower_bound depends on this order, so an entry inserted out of place stops the build
// instead of making lookups silently miss.
static_assert(std::is_sorted(kMeanings.begin(), kMeanings.end(),
                             [](const Entry &a, const Entry &b) { return a.code < b.code; }));

} // namespace

namespace cms_error {

QString meaning(int code) {
  // lower_bound yields the first row whose code is not below code: asking for 40 lands on the row
  // for 41, which the equality test below rejects.
  const auto found = std::lower_bound(kMeanings.begin(), kMeanings.end(), code,
                                      [](const Entry &e, int c) { return e.code < c; });
  // Codes above the last row (500) make lower_bound return end, hence the end check before
  // dereferencing.
  if (found != kMeanings.end() && found->code == code)
    return QString::fromLatin1(found->meaning);
  // Exact rows win before any range rule, so a listed code such as 255 keeps its own text; 600,
  // for example, is unlisted and ends here as "manufacturer specific".
  if (code >= 512)
    return QStringLiteral("manufacturer specific");
  // The table has no rows between 224 and 254, so this range rule decides all of them.
  if (code >= 224 && code <= 254)
    return QStringLiteral("application specific failure");
  // Unlisted causes count as these, as the two network standards prescribe.
  if (code >= 0 && code <= 127)
    return meaning(41);
  // Only the unlisted codes of 128-223 reach this, since 224-255 were already handled: 140 gives
  // "unspecified error cause".
  if (code >= 128 && code <= 255)
    return meaning(255);
  // Negative codes, 256-299 and unlisted codes of 300-511 end here: 400 gives "reserved".
  return QStringLiteral("reserved");
}

QString describe(int code) {
  // The first arg fills %1 and the second then fills %2, the only marker left: describe(600) gives
  // "+CMS ERROR: 600 (manufacturer specific)".
  return QStringLiteral("+CMS ERROR: %1 (%2)").arg(code).arg(meaning(code));
}

} // namespace cms_error
