#pragma once
// Several modems in one run: each port its own link, driven by a thread of its own, one
// message at a time per modem. A message goes to whichever modem is free first. A modem
// whose device goes (or falls silent) leaves the messages it had not sent to the others; the
// run is only given up when every modem has gone, naming them all.
#include "dispatch/DispatchChannel.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ModemPool : public DispatchChannel {
public:
  using LinkFactory = std::function<std::unique_ptr<DispatchChannel>()>;

  // link makes one modem channel per port; ports are COM numbers.
  ModemPool(LinkFactory link, QList<int> ports);
  ~ModemPool() override;

  Kind kind() const override { return Kind::Modem; }
  // Opens every port given at construction (portNumber is not read) and keeps the modems
  // that answered the initialisation: 0 when one did at least, else the first port's error.
  int open(int portNumber, const QString &logFile) override;
  // The modems still there.
  int capacity() const override;
  void submit(const TRecSMS &message, const RecipientInputs &inputs) override;
  QList<ChannelResult> collect(std::chrono::milliseconds wait) override;
  int pending() const override;
  void interrupt() override;
  AbandonedMessages abandon() override;
  void close() override;
  QList<StatusReport> takeStatusReports() override;

  // The ports that answered the initialisation, as "COMn".
  QStringList openPorts() const;

private:
  struct Handed {
    TRecSMS message;
    RecipientInputs inputs;
  };
  struct Modem {
    QString port;
    std::unique_ptr<DispatchChannel> channel;
  };

  void work(Modem &modem);
  // Under mutex_: the last modem has gone; what waits for a modem comes back unsent.
  void giveBackQueued();
  // Under mutex_: messages a modem has or will take.
  int inHand() const;

  LinkFactory makeLink_;
  QList<int> ports_;
  std::vector<std::unique_ptr<Modem>> modems_;
  std::vector<std::jthread> threads_;

  mutable std::mutex mutex_;
  std::condition_variable work_;   // a message to send, or the end
  std::condition_variable result_; // an outcome came, or a message left the modems' hands
  QList<Handed> queue_;            // handed over, no modem has taken it yet
  int sending_ = 0;                // taken by a modem, its outcome not yet known
  QList<ChannelResult> results_;   // outcomes not yet collected
  AbandonedMessages cut_;          // cut short by interrupt()
  int live_ = 0;                   // modems not gone
  QStringList goneAnswers_;        // why each gone modem went, naming its port
  bool interrupted_ = false;       // no modem takes another message
  bool wake_ = false;              // the next collect() returns at once
  bool quitting_ = false;
  std::exception_ptr failure_;     // a modem's link threw: collect() throws it
};
