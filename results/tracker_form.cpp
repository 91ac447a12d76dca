#include "results/tracker_form.h"

#include "app/translation.h"

TTrackerForm::TTrackerForm(TTracker& tracker, QWidget* parent)
    : TLogWindow(tracker.Log(), Translate("Tracker"), Translate("Log"), parent) {
    setObjectName("TrackerForm");
    TrackerMemo = Memo;
    TrackerMemo->setObjectName("TrackerMemo");
    resize(520, 320);
}
