#include "execution/tcp_request_executor.h"

#include "platform/tcp_device_link.h"

#include <QCoreApplication>
#include <QTimer>

TcpRequestExecutor::TcpRequestExecutor(const TcpTimeouts& timeouts, std::unique_ptr<TcpLink> link,
                                       IdleClose idleClose)
    : timeouts_(timeouts), client_(link ? std::move(link) : std::make_unique<TcpDeviceLink>([this] {
          return runTls_ ? *runTls_ : timeouts_.Tls();
      })),
      idleClose_(idleClose) {}

TcpRequestExecutor::~TcpRequestExecutor() = default;

ExecutorResult TcpRequestExecutor::Execute(const Request& request) {
    TcpTimeouts setup = timeouts_;
    setup.SetTls(ConnectionTls(request.connection, timeouts_.Tls()));
    runTls_ = setup.Tls();
    // Whatever way the run ends, scans and transfers connect with the setup's TLS again.
    const struct AfterRun {
        TcpRequestExecutor& executor;
        ~AfterRun() {
            executor.runTls_.reset();
            executor.running_ = false;
        }
    } afterRun{*this};
    if (!setup.KeepConnection()) {
        CloseKeptConnection();
        return TcpExecuteRequest(client_, request, setup);
    }
    running_ = true;
    ExecutorResult result = TcpExecuteOnKeptConnection(client_, request, setup, kept_);
    running_ = false;
    ArmIdleClose();
    return result;
}

void TcpRequestExecutor::CloseKeptConnection() {
    if (kept_ && client_.ConnectionSerial() == kept_->serial)
        client_.Disconnect();
    kept_.reset();
}

void TcpRequestExecutor::ArmIdleClose() {
    if (!kept_ || idleClose_ == IdleClose::AtNextRun || !QCoreApplication::instance())
        return;
    if (!idleTimer_) {
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setSingleShot(true);
        // A wait of a run lets the timer fire: that run's connection is not idle.
        QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] {
            if (!running_)
                CloseKeptConnection();
        });
    }
    idleTimer_->start(timeouts_.IdleCloseMs());
}
