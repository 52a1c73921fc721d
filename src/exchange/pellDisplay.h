#pragma once
// Where zolPell shows what it is doing: the main window's status bar (header, site,
// result line, task number), its task-parameter label, its activity list and the
// transfer progress bar. The status and log modules talk only to this interface;
// frmMain implements it, and a run without a window has none installed (or the
// in-memory one below), so every rule stays testable without Widgets.
#include <QString>
#include <QStringList>

#include "transport/pellStatusList.h"

class pellDisplay {
public:
    virtual ~pellDisplay() = default;

    // True when a person reads this display (the main window on screen). The
    // one-second pauses after status lines are for that person only.
    virtual bool showsWindow() const = 0;

    // lblStatus(index): 0 the header, 1 the site, 2 the task number or "Ready".
    virtual void setStatus(int index, const QString& text) = 0;
    // lblProcess: the result line.
    virtual void setProcess(const QString& text) = 0;
    // lblTaskParameters: the running task's parameters, one item per line (CR between).
    virtual void setTaskParameters(const QString& text) = 0;

    // lstActivity: adds a line at the end and keeps it in view.
    virtual void addActivity(const QString& line) = 0;
    virtual void clearActivity() = 0;
    virtual int activityCount() const = 0;

    // pbFileTransfer: shown with a value 0..100, or hidden.
    virtual void setProgress(int percent) = 0;
    virtual void hideProgress() = 0;

    // The display in use, or nullptr when there is none. Not owned.
    static pellDisplay* current();
    // Installs a display (nullptr for none); returns the one it replaces.
    static pellDisplay* install(pellDisplay* display);

    // Serves the window system once (a yield).
    static void yieldOnce();
    // Whether the one-second pause after a status line applies: the registry value
    // "ZOL Settings" / PELL / StatusPauses forces it ("Y") or skips it ("N"); otherwise
    // it applies when a window shows the status and the run is not unattended.
    static bool pauseApplies();
    // The pause after a header, result or "Looking For" line: 1000 ms when it applies,
    // during which the window system is still served; nothing otherwise.
    static void statusPause();
    // The same rule for a pause of `ms` (the pause after each task of a list or a runner):
    // only where a person reads the window, which is served meanwhile so Stop stays live;
    // a Stop (gbCancel) ends it.
    static void servedPause(int ms);
};


// A display held in memory: what a window would show, for runs without one and for
// tests that read back what the exchange modules reported.
class pellMemoryDisplay : public pellDisplay {
public:
    explicit pellMemoryDisplay(bool window = false) : window_(window) {}
    bool showsWindow() const override { return window_; }
    void setStatus(int index, const QString& text) override;
    void setProcess(const QString& text) override { process = text; }
    void setTaskParameters(const QString& text) override { taskParameters = text; }
    void addActivity(const QString& line) override { activity << line; }
    void clearActivity() override { activity.clear(); }
    int activityCount() const override { return static_cast<int>(activity.size()); }
    void setProgress(int percent) override { progress = percent; }
    void hideProgress() override { progress = -1; }

    QString status[3];
    QString process;
    QString taskParameters;
    QStringList activity;
    int progress = -1;  // -1: hidden

private:
    bool window_;
};

// A status list held in memory.
class pellMemoryStatusList : public pellStatusList {
public:
    void addStatusLine(const QString& line) override { lines << line; }
    void clearStatusLines() override { lines.clear(); }
    QStringList lines;
};
