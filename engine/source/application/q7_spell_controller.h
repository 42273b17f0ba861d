#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

class DocPresentationContext;
class Document;
class SpellChecker_IF;

/// What the spelling checks show the user: the spelling panel and the message at the end of
/// a check. The desktop's panel, or a recording fake in tests.
class SpellingPanel_IF {
public:
    virtual ~SpellingPanel_IF() = default;
    virtual bool isPanelVisible() const = 0;
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    /// The word found (empty: none), with the checker's guesses for it.
    virtual void updateWithMisspelledWord(const std::string& word, const std::vector<std::string>& guesses) = 0;
    /// Both page sequences were read to the end without a misspelt word.
    virtual void spellingComplete() = 0;
};

/// Runs the spelling checker over a window's document: finds and selects the next misspelt
/// word of the body pages or the master pages, corrects it as one undoable step, and keeps
/// the words the user lets pass in the document, which the checker is given again when the
/// document is next opened.
class SpellController {
public:
    SpellController(SpellChecker_IF& checker, SpellingPanel_IF& panel) : m_checker(&checker), m_panel(&panel) {}

    SpellChecker_IF& checker() const { return *m_checker; }

    /// From the text selection (after a selected word when `findNext`, else from its start)
    /// to the next misspelt word, which becomes the selection; the pages shown first, then
    /// the other sequence; at the end the panel is told the check is complete. Returns
    /// whether a word was found.
    bool checkSpelling(DocPresentationContext* context, bool findNext);
    /// Replaces the selected text by the word, in the style found there, as one step.
    bool changeSpelling(DocPresentationContext* context, const std::string& word);
    /// The panel's Ignore: the checker and the document both let the word pass (the document
    /// keeps it even when it held it already).
    void ignoreSpelling(DocPresentationContext* context, const std::string& word);
    bool canIgnoreWord(DocPresentationContext* context) const;
    /// Adds the selected word to the document's ignored words, once.
    void ignoreSelectedWord(DocPresentationContext* context);
    bool isSelectionAnIgnoredWord(DocPresentationContext* context) const;
    /// Takes the selected word out of the ignored words; whether it was there.
    bool removeSelectedIgnoredWord(DocPresentationContext* context);
    /// The document's tag with the checker, handed out (with the document's ignored words)
    /// on first use; 0 without a document.
    int64_t getSpellDocumentTag(DocPresentationContext* context) const;

private:
    /// Whether the page sequence (0 body, 1 master) holds no further misspelt word.
    bool checkPages(DocPresentationContext& context, int master, bool findNext);
    void giveIgnoredWords(Document& document, int64_t tag) const;

    SpellChecker_IF* m_checker;
    SpellingPanel_IF* m_panel;
};

} // namespace Q7_NS
