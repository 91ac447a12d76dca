#include "platform/tls_settings.h"

#include <utility>

namespace {

PassPhrasePrompt& InstalledPrompt() {
    static PassPhrasePrompt prompt;
    return prompt;
}

} // namespace

void SetPassPhrasePrompt(PassPhrasePrompt prompt) {
    InstalledPrompt() = std::move(prompt);
}

std::optional<std::string> AskPassPhrase(const std::string& keyFile) {
    const PassPhrasePrompt& prompt = InstalledPrompt();
    return prompt ? prompt(keyFile) : std::nullopt;
}
