#pragma once

// The suite's guard against modal dialogs that nobody answers.
//
// A modal that a test neither awaits nor answers (the program's own "Save failed" message in a row without a
// ModalWatch, or a dialog that opens after the row's watch has ended) would hold the test program in the
// dialog's event loop until CTest's time limit ends it, with every later row unrun. The guard is in every Qt
// Widgets test program without the test asking for it: CMake links it into each test program, and it installs
// itself when the program makes its QApplication (or a subclass; programs without one have no dialogs).
//
// What it does, while no ModalWatch is alive (a live watch answers or closes every modal that shows under it, and
// leaves the ones already open to the test, so the guard stands aside for it, nested watches included):
// - A modal (any window with a window or application modality: QDialog::exec, open(), QMessageBox, QFileDialog,
//   MessageDialog, a modal QWidget) that keeps the code which showed it waiting for kLimitMs is closed (rejected,
//   then ended, a plain widget closed) and fails the row running then, named by object name, class, title and
//   the texts of its labels. "Waiting" is measured, not guessed: the guard looks every kTickMs from whatever
//   event loop runs, and counts the time in which that loop is nested deeper than the one the modal showed in,
//   as the dialog's own exec() loop always is. A test that shows a modal itself with show() or open() and goes
//   on (its checks, qWait, QTRY_*) runs at the modal's level and is never hurried; a test that answers an
//   exec()'d dialog from a timer has kLimitMs to do it, and so has one that waits in a nested loop of its own
//   (QSignalSpy::wait) while its modal is open.
// - A modal still open once another row runs (shown with open() or show() and never closed) is closed and fails
//   the row running then, which the message tells apart from the row it showed in. The row it showed in has
//   already reported its result by then, so the next row that runs events is the one that can fail: sound,
//   because the modal would hold its input from every other window of that row.
// - A modal that shows between rows, in cleanup() or after its row's watch has ended, belongs to the row in which
//   Qt Test runs when it shows: it is that row (or, for a modal left open, the next one) that fails.
// - Outside any row (before or after the test functions) the modal is closed and reported as a warning.
// The guard only sees what happens while events are processed: a modal that nothing runs events for blocks
// nothing either.
//
// ORVEX_MODAL_GUARD_MS sets the limit in milliseconds for a run (the guard's own tests shorten it).

#include <QtGlobal>

namespace modal_guard {

// How long an unawaited modal may keep the code that showed it waiting: far below CTest's limit, and long
// enough for the tests that answer or wait beside their own modals on a loaded machine under the sanitizers
// (the longest such wait in the suite, a QSignalSpy::wait beside an open modal, took under 2 s).
constexpr int kLimitMs = 10000;
constexpr int kTickMs = 200;

// Whether the guard is installed in this program (it is in every test program with a QApplication).
bool installed();

} // namespace modal_guard
