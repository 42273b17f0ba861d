#pragma once

#include "application/q7_spell_controller.h"
#include "core_engine/text/q7_spell_checker_if.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pw_test {

/// A spell checker that knows every word: nothing is misspelt, nothing is guessed, and each
/// document gets a tag of its own.
class KnowingSpellChecker : public Q7_NS::SpellChecker_IF {
public:
    bool isAvailable() const override { return true; }
    bool isMisspelled(const std::string&, int64_t) override { return false; }
    std::vector<std::string> suggestions(const std::string&) override { return {}; }
    int64_t uniqueSpellDocumentTag() override { return ++m_tags; }
    void ignoreWord(const std::string&, int64_t) override {}
    void setIgnoredWords(const std::vector<std::string>&, int64_t) override {}

private:
    int64_t m_tags = 0;
};

/// A spelling panel that is never shown and says nothing.
class SilentSpellingPanel : public Q7_NS::SpellingPanel_IF {
public:
    bool isPanelVisible() const override { return false; }
    void showPanel() override {}
    void hidePanel() override {}
    void updateWithMisspelledWord(const std::string&, const std::vector<std::string>&) override {}
    void spellingComplete() override {}
};

} // namespace pw_test
