#include "ui/RunProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWindow>

#include <algorithm>

namespace {
// The events by which the user acts on the window. Moves and hovering pass: they only change what is drawn.
bool IsUserAction(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
} // namespace

RunProgress::RunProgress(QProgressBar& bar, std::chrono::milliseconds answerEvery)
    : m_bar(bar), m_answerEvery(answerEvery)
{
    m_sinceAnswer.start();
}

RunProgress::~RunProgress()
{
    // The user's input waited for the run: it now reaches the window in the order it came.
    for (auto& [receiver, event] : m_heldInput)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

ProgressReceiver RunProgress::Receiver()
{
    ProgressReceiver receiver;
    receiver.SetRange = [this](int32_t minimum, int32_t maximum, int32_t position) {
        SetRange(minimum, maximum, position);
    };
    receiver.SetPosition = [this](int32_t position) { SetPosition(position); };
    return receiver;
}

void RunProgress::SetRange(int32_t minimum, int32_t maximum, int32_t position)
{
    m_bar.setRange(minimum, maximum);
    m_bar.setValue(position);
    // The window has a fixed size, so the groove keeps its length for the whole run.
    m_contents = Contents();
    m_drawn.Start(m_bar.orientation() == Qt::Horizontal ? m_contents.width() : m_contents.height());
    RepaintWhenChanged();
}

void RunProgress::SetPosition(int32_t position)
{
    m_bar.setValue(position);
    RepaintWhenChanged();
    if (m_sinceAnswer.elapsed() >= m_answerEvery.count())
        AnswerWindowSystem();
}

void RunProgress::RepaintWhenChanged()
{
    const auto change = m_drawn.Move(m_bar.minimum(), m_bar.maximum(), m_bar.value());
    if (!change)
        return;
    // The run holds the window's thread: an update() would be painted only after it. Where the filled part grows
    // from the left, only the pixels around its end change, and repainting those alone keeps the cost of the
    // bar's few hundred repaints small beside the run's.
    const bool fromTheLeft = m_bar.orientation() == Qt::Horizontal && !m_bar.invertedAppearance() &&
                             m_bar.layoutDirection() == Qt::LeftToRight;
    if (fromTheLeft && change->From >= 0 && change->To >= 0) {
        const int from = m_contents.left() + std::min(change->From, change->To) - EdgeWidth;
        const int to = m_contents.left() + std::max(change->From, change->To) + EdgeWidth;
        m_bar.repaint(QRect(QPoint(from, 0), QPoint(to, m_bar.height() - 1)));
    } else {
        m_bar.repaint();
    }
}

void RunProgress::AnswerWindowSystem()
{
    // The window system keeps the user's input queued by itself; input that reaches the window another way, as
    // posted events, is held here until the run has ended.
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    m_sinceAnswer.start();
}

bool RunProgress::eventFilter(QObject* watched, QEvent* event)
{
    // Only the run's window waits: a box that something opens meanwhile (a late error) must take its OK.
    if (!IsUserAction(*event) || !InRunWindow(watched))
        return false;
    m_heldInput.emplace_back(watched, event->clone());
    return true;
}

bool RunProgress::InRunWindow(QObject* watched) const
{
    if (const auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == m_bar.window();
    if (const auto* window = qobject_cast<QWindow*>(watched))
        return window == m_bar.window()->windowHandle();
    return false;
}

QRect RunProgress::Contents() const
{
    QStyleOptionProgressBar option;
    option.initFrom(&m_bar);
    option.minimum = m_bar.minimum();
    option.maximum = m_bar.maximum();
    option.progress = m_bar.value();
    option.textVisible = m_bar.isTextVisible();
    option.invertedAppearance = m_bar.invertedAppearance();
    if (m_bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return m_bar.style()->subElementRect(QStyle::SE_ProgressBarContents, &option, &m_bar);
}
