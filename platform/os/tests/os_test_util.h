#pragma once
// Small helpers shared by the tests of this folder.

#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/os/mainqueue.h"

namespace ostest {

// The one GUI application of the test program (offscreen), created on first use and kept.
inline QGuiApplication* App()
{
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qv_platform_os_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

// Sets an environment variable for the lifetime of the object (children inherit it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)),
        old_(qgetenv(name)) { qputenv(name, value); }
    ~ScopedEnv() { if (had_) qputenv(name_, old_); else qunsetenv(name_); }
private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A temporary folder used as the per-user runtime and configuration folder.
struct IsolatedDirs {
    QTemporaryDir dir{QStringLiteral("/tmp/qvos-XXXXXX")};
    ScopedEnv runtime{"QUORVEL_RUNTIME_DIR", (dir.path() + QStringLiteral("/rt")).toUtf8()};
    ScopedEnv config{"QUORVEL_CONFIG_DIR", (dir.path() + QStringLiteral("/cfg")).toUtf8()};
};

// Runs the main-thread queue until pred holds or ms pass; returns pred().
inline bool PumpUntil(const std::function<bool()>& pred, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return pred();
        MainQueue::CheckSynchronize(10);
    }
    return true;
}

} // namespace ostest
