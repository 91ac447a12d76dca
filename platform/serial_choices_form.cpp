#include "platform/serial_choices_form.h"

#include "platform/translation.h"

#include <QComboBox>
#include <array>
#include <utility>

namespace {

// TRANSLATORS: "None" is said of the parity and of the flow control alike.
constexpr std::array<std::pair<std::string_view, LaterText>, 8> kChoiceWords{{
    {"None", TranslateLater("None")},
    {"Odd", TranslateLater("Odd")},
    {"Even", TranslateLater("Even")},
    {"Mark", TranslateLater("Mark")},
    {"Space", TranslateLater("Space")},
    {"Hardware", TranslateLater("Hardware")},
    {"Software", TranslateLater("Software")},
    {"Custom", TranslateLater("Custom")},
}};

QString ChoiceText(std::string_view text) {
    for (const auto& [english, shown] : kChoiceWords) {
        if (english == text)
            return Translate(shown);
    }
    // Numbers ("8", "1.5") are the same in every language.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QComboBox* SerialChoiceCombo(std::span<const std::string_view> texts, int current,
                             QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const std::string_view text : texts)
        combo->addItem(ChoiceText(text));
    combo->setCurrentIndex(current);
    return combo;
}
