#include "results/tracker_form.h"

#include "platform/translation.h"

TTrackerForm::TTrackerForm(TTracker& tracker, QWidget* parent)
    : TLogWindow(tracker.Log(), Translate("Tracker"), Translate("Log"), parent) {
    setObjectName("TrackerForm");
    TrackerMemo = Memo;
    TrackerMemo->setObjectName("TrackerMemo");
    // A change line of a register read fits without scrolling.
    resize(700, 320);
}
