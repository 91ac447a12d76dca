#include "execution/walk_tally.h"

#include "platform/translation.h"

#include <numeric>

namespace {

// What a count of a kind reads, for one run and for several; the catalog has no plural forms.
struct KindText {
    LaterText one;
    LaterText several;
};

// In the order of RunEnd.
constexpr std::array<KindText, 5> kKindTexts{{
    {TranslateLater("%1 Ok"), TranslateLater("%1 Ok")},
    {TranslateLater("%1 exception"), TranslateLater("%1 exceptions")},
    {TranslateLater("%1 no answer"), TranslateLater("%1 no answer")},
    {TranslateLater("%1 connection failure"), TranslateLater("%1 connection failures")},
    {TranslateLater("%1 other error"), TranslateLater("%1 other errors")},
}};

} // namespace

void TWalkTally::Count(RunEnd end) {
    ++counts_.at(static_cast<std::size_t>(end));
}

int TWalkTally::Runs() const {
    return std::accumulate(counts_.begin(), counts_.end(), 0);
}

QString TWalkTally::SummaryText() const {
    static_assert(kKindTexts.size() == kKinds);
    QStringList kinds;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        const int count = counts_[kind];
        if (count > 0)
            kinds << Translate(count == 1 ? kKindTexts[kind].one : kKindTexts[kind].several)
                         .arg(count);
    }
    return Translate("%1 runs: %2").arg(QString::number(Runs()), kinds.join(QStringLiteral(", ")));
}
