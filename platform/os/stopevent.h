#pragma once
// A named manual-reset event shared between processes of the same user.
//
// One process creates it, others open it by name (creating it when missing); any of them can set
// it, and it stays set. A thread can wait on it without limit or with a time-out; CancelWait wakes
// the waits of this process without setting the event. The process that created the event removes
// it when its object goes.
//
// The event is a 4-byte word in a 0600 file of the per-user runtime folder (see IpcNames), mapped
// shared into every process that opens it; waits sleep on a futex on that word.

#include <QString>

#include <atomic>
#include <memory>

class TNamedStopEvent {
public:
    // Creates the event, or opens it when it already exists. Null with error on failure.
    static std::unique_ptr<TNamedStopEvent> Create(const QString& name, QString* error = nullptr);
    // Opens an existing event; with createIfMissing a missing one is created (this object then owns it).
    static std::unique_ptr<TNamedStopEvent> Open(const QString& name, bool createIfMissing = true,
                                                 QString* error = nullptr);
    ~TNamedStopEvent();
    TNamedStopEvent(const TNamedStopEvent&) = delete;
    TNamedStopEvent& operator=(const TNamedStopEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set (true), the time-out passes or CancelWait is called (false).
    // timeoutMs < 0 waits without limit.
    bool Wait(int timeoutMs = -1);
    // Wakes every Wait of this object; later waits return false at once until ResetCancel.
    void CancelWait();
    void ResetCancel();

    QString Name() const { return name_; }
    QString Path() const { return path_; }
    // True when this object created the event (and removes it when it goes).
    bool IsCreator() const { return creator_; }

private:
    TNamedStopEvent() = default;
    static std::unique_ptr<TNamedStopEvent> OpenImpl(const QString& name, bool create, bool exclusive,
                                                     QString* error);

    QString name_;
    QString path_;
    int fd_ = -1;
    std::atomic<int>* word_ = nullptr;
    bool creator_ = false;
    std::atomic<bool> cancelled_{false};
};
