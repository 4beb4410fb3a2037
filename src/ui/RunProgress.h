#pragma once
// The window's side of a run that holds its thread: the bar, repainted at once but only when its picture changes,
// and the window system answered every few tens of milliseconds while the user's input waits for the run's end.

#include "form/DrawnBar.h"
#include "generator/Run.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QProgressBar;

// Lives for one run. Every position is set on the bar; the bar is repainted when the length it draws changes
// (a range of 65,531 positions moves a bar of a few hundred pixels only that many times). At most every
// answerEvery the pending window-system events are handled (paint, the window manager's ping), all but the
// user's input: clicks and keys for the bar's window delivered meanwhile are held and posted again when the object
// ends, so that no run starts inside this one.
class RunProgress final : public QObject
{
    Q_OBJECT
public:
    RunProgress(QProgressBar& bar, std::chrono::milliseconds answerEvery);
    ~RunProgress() override;
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // What the run calls; valid while this object lives.
    ProgressReceiver Receiver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRange(int32_t minimum, int32_t maximum, int32_t position);
    void SetPosition(int32_t position);
    void RepaintWhenChanged();
    void AnswerWindowSystem();
    bool InRunWindow(QObject* watched) const;
    // Where the style draws the filled part, in the bar's coordinates.
    QRect Contents() const;

    QProgressBar& m_bar;
    std::chrono::milliseconds m_answerEvery;
    QElapsedTimer m_sinceAnswer;
    // The end of the filled part is drawn a few pixels wide (an outline, shading, a rounded corner), more in no
    // style we know of.
    static constexpr int EdgeWidth = 8;
    QRect m_contents;
    DrawnBar m_drawn;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_heldInput;
};
