#pragma once

#include <QListView>
#include <QSizeF>

#include <cstdint>

namespace Q7_NS {

class QCImageBrowserCell;

/// A thumbnail browser (icon mode over an image-cache model) that remembers which half of a
/// thumbnail the last click hit, who changed the selection last and which half of the selected
/// thumbnail to frame, so that one thumbnail of a two-page spread can stand for either page.
/// `imageBrowserSelectionDidChange` reports each selection change, and a click on the thumbnail
/// already selected too, so that the other half of a selected spread can be picked.
class QCImageBrowserView : public QListView {
    Q_OBJECT
public:
    /// Who changed the selection last.
    static constexpr int32_t kSourceReloading = -1;
    static constexpr int32_t kSourceIdle = 0;
    static constexpr int32_t kSourceMouse = 1;
    static constexpr int32_t kSourceProgram = 2;
    /// How the selected thumbnail is framed.
    static constexpr int32_t kSelectWhole = 0;
    static constexpr int32_t kSelectLeftHalf = 1;
    static constexpr int32_t kSelectRightHalf = 2;

    explicit QCImageBrowserView(QWidget* parent = nullptr);
    ~QCImageBrowserView() override;

    void setModel(QAbstractItemModel* model) override;

    /// False for the cut, copy, paste and duplicate commands (tags 43, 44, 60, 70), which must
    /// not reach the document while a browser has the keyboard; true for every other tag.
    bool validateMenuItem(int tag) const;

    bool mouseDownDidHitRightCellSide() const { return m_MouseDownDidHitRightCellSide; }
    void setMouseDownDidHitRightCellSide(bool hit) { m_MouseDownDidHitRightCellSide = hit; }
    int32_t selectionSource() const { return m_SelectionSource; }
    void setSelectionSource(int32_t source) { m_SelectionSource = source; }
    /// Which part of the selected thumbnail is framed (named apart from the item view's own
    /// selection mode, which says how many items may be selected).
    int32_t selectionFrameMode() const { return m_SelectionMode; }
    void setSelectionFrameMode(int32_t mode);
    QSizeF displayImageSize() const { return m_DisplayImageSize; }
    /// The narrowest a cell is, however narrow its thumbnail, so that its title stays readable.
    int minimumCellWidth() const { return m_MinimumCellWidth; }
    void setMinimumCellWidth(int width);
    /// Lays the thumbnails out again at the new size.
    void setDisplayImageSize(const QSizeF& size);

signals:
    void imageBrowserSelectionDidChange(QCImageBrowserView* browser);

protected:
    /// Records the mouse as the selection's source and which half of the thumbnail under the
    /// pointer was hit; returns that thumbnail's row, -1 for none.
    int recordMouseDown(const QPoint& position);
    /// Whether a click on the selected thumbnail is reported again.
    virtual bool reportsClickOnSelection() const { return true; }

    void mousePressEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    void applyBackgroundColour();
    int firstSelectedRow() const;

    QCImageBrowserCell* m_Cell;
    bool m_MouseDownDidHitRightCellSide = false;
    int32_t m_SelectionSource = kSourceIdle;
    int32_t m_SelectionMode = kSelectWhole;
    QSizeF m_DisplayImageSize{100.0, 100.0};
    int m_MinimumCellWidth = 0;
};

/// The browser of the thumbnails panel: it never takes the keyboard, so typing reaches the
/// panel, and it reports no click on the thumbnail already selected.
class QCThumbsImageBrowserView : public QCImageBrowserView {
    Q_OBJECT
public:
    explicit QCThumbsImageBrowserView(QWidget* parent = nullptr);
    ~QCThumbsImageBrowserView() override;

protected:
    bool reportsClickOnSelection() const override { return false; }
};

} // namespace Q7_NS
