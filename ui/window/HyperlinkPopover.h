#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Q7_NS {

class CSItemStyle;
class DocPresentationContext;
class Document;
class PWColourWell;
class PWDocumentThumbViewController;
class PWLinkPreviewText;
class PWURLCache;
class QCCustomSlider;
class QCImageBrowserView;
struct LinkStyleSettings;
enum class PopoverEdge;

/// The address a link target's fields make, or why they make none.
struct LinkAddressCheck {
    std::optional<QString> url;
    /// The message shown beside the fields when there is no address.
    QString message;
};

/// The editor of the links of a window's selection, shown in a popover beside it: the kind of
/// target (web page, page of this document, e-mail, file, any other address) with its fields,
/// the display text of a text link with its style (bold, italic, underline, colour, or the
/// text's own style) and a preview, and Add/Change, Remove and Cancel. A page of this document
/// is picked from its thumbnails. One showing, one editor: it reads the selection when made
/// and commits one undoable change.
class PWHyperlinkPopoverViewController final : public QWidget {
    Q_OBJECT
public:
    enum Source : int { LinkSourceNone = -1, LinkSourceText = 0, LinkSourceGraphics = 1 };
    /// The tags of the display text's effect check boxes.
    enum EffectTag : int { EffectBold = 400, EffectItalic = 401, EffectUnderline = 402 };

    /// Reads the context's selection (a null context gives an editor with nothing to edit)
    /// and offers the cache's earlier addresses.
    PWHyperlinkPopoverViewController(DocPresentationContext* context, PWURLCache* cache, QWidget* parent = nullptr);
    ~PWHyperlinkPopoverViewController() override;

    /// The address made from the fields of a kind of target; `pageIndex` is the body page for a
    /// page target (-1 none) and `document` names its page. The texts are trimmed first.
    static LinkAddressCheck checkAddress(int target, const QString& text, const QString& subject,
                                         Document* document = nullptr, int64_t pageIndex = -1);

    int linkSourceType() const { return m_linkSourceType; }
    int currentLinkTargetType() const { return m_currentLinkTargetType; }
    void selectLinkTarget(int type);
    /// The address of the current target's fields; shows the reason beside them when none.
    std::optional<QString> getVerifiedURL();
    /// Add, Change, Apply or Insert: commits and closes; a bad address keeps it open.
    void addOrEditButtonPressed();
    void removeButtonPressed();
    void cancelButtonPressed();

    QString popoverTitle() const;
    QString popoverSubtitle() const;
    /// The last message shown beside the fields (empty: none yet).
    const QString& lastMessage() const { return m_lastMessage; }

    /// The text-style controls as they stand.
    LinkStyleSettings linkStyleControls() const;
    /// The style the display text will get.
    const CSItemStyle& resolvedDisplayTextItemStyle() const { return *m_resolvedStyle; }
    /// The style of the selected text the link starts from.
    const CSItemStyle& sourceItemStyle() const { return *m_sourceStyle; }
    /// The page picker of the page target.
    PWDocumentThumbViewController& thumbViewController() const { return *m_thumbs; }

signals:
    /// The editor is done (committed, removed or cancelled): its popover closes.
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusTargetField();
    void collectSelection();
    void addSelectedURLString(const std::string& text);
    void setupURLInputControls();
    void setupLabelsAndTitles();
    void showMessage(const QString& message, QWidget* beside);
    void showMessage(const QString& message, QWidget* beside, PopoverEdge edge);
    void close();

    QWidget* makeDisplayTextBox();
    QWidget* makePageTab();
    void loadLinkStyleControlsFromDefaults();
    /// The resolved style from the source style and the controls, and the controls enabled
    /// only while they apply.
    void synchResolvedDisplayTextItemStyle();
    void updatePreviewText();
    /// Tells the user when the font lacks the bold or italic the controls ask for.
    void checkBoldItalicEffectsHaveBeenApplied();
    void commitDefaultLinkStyleChanges();
    void thumbViewControllerSelectionChanged();
    void showSelectedPageNumber();
    /// The page picker draws its thumbnails the first time the page target is shown.
    void loadPageThumbnails();

    DocPresentationContext* m_context;
    PWURLCache* m_cache;
    int m_linkSourceType = LinkSourceNone;
    int m_currentLinkTargetType = 0;
    bool m_hasTextCaret = false;
    std::size_t m_numSelectedGraphics = 0;
    unsigned m_numSelectedURLs = 0;
    unsigned m_numSelectedCodepoints = 0;
    std::vector<QUrl> m_uniqueURLs;
    std::set<QString> m_schemes;
    bool m_hasLinkWithoutScheme = false;
    std::vector<QUrl> m_webURLs, m_mailURLs, m_fileURLs, m_pageURLs, m_otherURLs;
    std::set<QString> m_mailRecipients;
    int32_t m_displayStyleIndex = 0;
    std::unique_ptr<CSItemStyle> m_sourceStyle;
    std::unique_ptr<CSItemStyle> m_resolvedStyle;
    QString m_lastMessage;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QComboBox* m_target = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QComboBox* m_web = nullptr;
    QCImageBrowserView* m_imageBrowser = nullptr;
    QCCustomSlider* m_zoomSlider = nullptr;
    QLineEdit* m_selectedPageNumber = nullptr;
    std::unique_ptr<PWDocumentThumbViewController> m_thumbs;
    QComboBox* m_email = nullptr;
    QLineEdit* m_subject = nullptr;
    QComboBox* m_file = nullptr;
    QComboBox* m_other = nullptr;
    QWidget* m_displayBox = nullptr;
    QLineEdit* m_displayText = nullptr;
    PWLinkPreviewText* m_preview = nullptr;
    QWidget* m_effects = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    PWColourWell* m_colourWell = nullptr;
    QCheckBox* m_useDefaultStyle = nullptr;
    QPushButton* m_addEdit = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace Q7_NS
