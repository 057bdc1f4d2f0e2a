/*
 * Keeps one process-wide first-in, first-out queue of UiEvent in a function-local deque: the post
 * functions append at the back, and the wait functions pump Qt's event loop, letting slots post,
 * until an event is there, then take it from the front.
 */
#include "ui/events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <deque>

namespace {
std::deque<UiEvent>& queue() {
    static std::deque<UiEvent> events;
    return events;
}

UiEvent takeFirst() {
    // Callers make sure the queue is not empty; front() on an empty deque is undefined.
    UiEvent event = std::move(queue().front());
    queue().pop_front();
    return event;
}
}  // namespace

void postEvent(UiEvent event) { queue().push_back(std::move(event)); }

// Brace order follows UiEvent's members; unused fields get neutral values and instance stays 0.
void postClose(WindowId window) { postEvent({EventKind::Close, window, {}, ControlEvent::Click, kCommandNone, {}}); }

void postCommand(WindowId window, CommandId command) {
    postEvent({EventKind::Command, window, {}, ControlEvent::Click, command, {}});
}

void postControl(WindowId window, ControlId control, ControlEvent type) {
    postEvent({EventKind::Control, window, control, type, kCommandNone, {}});
}

void postInstanceControl(WindowId window, int instance, ControlId control, ControlEvent type) {
    postEvent({EventKind::Control, window, control, type, kCommandNone, {}, instance});
}

void postDroppedFiles(WindowId window, std::vector<std::string> paths) {
    postEvent({EventKind::FilesDropped, window, {}, ControlEvent::Click, kCommandNone, std::move(paths)});
}

bool hasPendingEvent() { return !queue().empty(); }

bool hasPendingEventWhere(const std::function<bool(const UiEvent&)>& wanted) {
    return std::any_of(queue().begin(), queue().end(), wanted);
}

void clearEvents() { queue().clear(); }

UiEvent waitForNextEvent() {
    while (queue().empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return takeFirst();
}

std::optional<UiEvent> waitForNextEventWithin(int milliseconds) {
    // The timer's own event wakes the waiting pass when nothing else comes.
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired] { expired = true; });
    timer.start(milliseconds);
    while (queue().empty() && !expired) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The timer is local, so it and its lambda end with this call; an event queued by the time the
    // limit passes is still returned.
    if (queue().empty()) return std::nullopt;
    return takeFirst();
}
