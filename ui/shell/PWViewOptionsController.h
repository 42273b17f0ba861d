#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QRadioButton;

namespace Q7_NS {

class PWUserDefaultsManager;

/// The floating view options panel: image quality, shadows and the text view's markings,
/// every control bound to one setting, written at once and reloaded whenever the view
/// settings change anywhere.
class PWViewOptionsController : public QDialog {
    Q_OBJECT

public:
    /// The manager must outlive the panel.
    explicit PWViewOptionsController(PWUserDefaultsManager& defaults, QWidget* parent = nullptr);
    ~PWViewOptionsController() override;

    /// Every control from its setting; the reduced-strength box is enabled only while stroke
    /// and fill colours are shown.
    void setupFromDefaults();

    QRadioButton* NormalView_DisplayQuality_Original = nullptr;
    QRadioButton* NormalView_DisplayQuality_Medium = nullptr;
    QRadioButton* NormalView_DisplayQuality_Low = nullptr;
    QCheckBox* NormalView_ShowShapeShadows = nullptr;
    QCheckBox* NormalView_ShowTextShadows = nullptr;
    QCheckBox* TextView_ShowPlaceholderFill = nullptr;
    QCheckBox* TextView_ShowImageType = nullptr;
    QCheckBox* TextView_ShowStrokeAndFill = nullptr;
    QCheckBox* TextView_ShowReducedStrokeFillOpacity = nullptr;

private:
    PWUserDefaultsManager& m_defaults;
};

/// The one place that opens the shell's auxiliary windows by number.
class PWWindowLauncher {
public:
    static constexpr int kViewOptionsWindow = 1;

    /// The process's launcher over the shared settings manager.
    static PWWindowLauncher& sharedInstance();
    /// A launcher over `defaults` (tests); the manager must outlive it.
    explicit PWWindowLauncher(PWUserDefaultsManager& defaults);
    ~PWWindowLauncher();

    /// 1 opens the view options panel; any other number opens nothing.
    void showWindow(int number);
    /// Makes the panel on first use and brings it to the front as the active window.
    void showViewOptionsPanel();
    /// Null until first shown.
    PWViewOptionsController* viewOptionsController() const { return m_ViewOptionsController.get(); }

private:
    PWUserDefaultsManager& m_defaults;
    std::unique_ptr<PWViewOptionsController> m_ViewOptionsController;
};

} // namespace Q7_NS
