#pragma once
// The waits of the unattended loops: a count-down of some seconds, or a wait until this
// store's polling window starts or ends. The wait itself is logic (it yields to the
// event loop in 125 ms slices and reads the polling clock); a window (frmAutoPoll) may
// show it through pellAutoPollView and cancel it, and runs with no window wait without one.
#include <QString>
#include <functional>

// What a wait shows while it runs.
class pellAutoPollView {
public:
    virtual ~pellAutoPollView() = default;
    virtual void setCaption(const QString& text) = 0;
    virtual void setMessage(const QString& text) = 0;
    // The seconds left, or "..." when no count-down runs.
    virtual void setCount(const QString& text) = 0;
    // Count-down: the count shown, the clock hidden; waits for the window: the opposite.
    virtual void showCountDown(bool countDown) = 0;
};

class pellAutoPoll {
public:
    enum Mode { CountDown = 0, WaitForStart = 1, WaitForEnd = 2 };

    int WaitMode = CountDown;
    int Duration = 0;      // count-down length in seconds
    bool Canceled = false; // the user cancelled the wait
    // Set by the automatic run just before the program ends: every wait then ends at once.
    static bool gbEnd;

    // "ZOL Pell" and " Automatic Uninterrupted Polling" (mode "UA"), " Uninterrupted
    // Polling" ("U"), " Automatic Polling" (any other mode).
    static QString Caption();
    // The message of a wait: "Waiting for Polling to Start..." (count-down), "Waiting for
    // Auto Start at " / "Waiting for Auto End at " and the store record's PollAfter /
    // PollBefore as "h:mm AM/PM".
    QString Message() const;

    // Runs the wait: reads this site's Stores row into the store record, then counts down,
    // or waits until the clock reaches the start time (PollAfter; at once when the store is
    // inside a window whose end differs from its start, or has no start time), or until the
    // window is over. Ends early on Cancel, gbEnd or the end of the program; a wait for the window
    // gives up after 24 hours and 1 minute. Returns !Canceled.
    bool Run(pellAutoPollView* view = nullptr);
    // The Cancel button: Canceled := MayCancel() (the login in modes "U" and "UA"); when
    // True the wait ends within one slice.
    void Cancel();

    // Tests: the length of one count-down slice (125 ms) and of a window-wait poll.
    static void SetSliceForTests(int ms);
    // Reads this site's Stores row into the store record (the store number right-justified
    // in four characters); the store record keeps its last row when it is missing.
    static bool ReadOwnStoreRow();

private:
    bool countDown(pellAutoPollView* view);
    bool waitForWindow(pellAutoPollView* view);
    // Writes, once per wait, what the wait is for and until when (category PELLPOLL).
    void logWait() const;
    bool ended() const;
};
