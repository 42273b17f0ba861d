#pragma once

#include "ui/widgets/FlexibleButton.h"

namespace Q7_NS {

/// A button made of three pictures (normal, under the pointer, selected) and no text. A click
/// on an enabled button selects it (it does not toggle) before the action is sent.
class ImageButton : public FlexibleButton {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    ~ImageButton() override;

    /// Artwork image names; a name without an image leaves that look empty.
    void setImages(const QString& normal, const QString& rollover, const QString& selected);

protected:
    void mouseDown(QMouseEvent* event) override;
};

} // namespace Q7_NS
