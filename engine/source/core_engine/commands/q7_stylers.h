#pragma once

#include <memory>
#include <string>

namespace Q7_NS {

class CSItemStyle;
class CSParaStyle;

/// Changes one aspect of a character style in place; the text styling commands apply it to a
/// copy of every style of a range and pool the results.
class CSItemStyler_IF {
public:
    virtual ~CSItemStyler_IF() = default;

    /// A new copy, owned by the caller.
    virtual std::unique_ptr<CSItemStyler_IF> clone() const = 0;
    virtual void apply(CSItemStyle& style) const = 0;
    /// The styler's class name.
    virtual std::string getName() const = 0;
};

/// The value handle of a character styler: owns one styler, copies deeply, forwards to it.
/// Q7ProgramError when built without one.
class CSItemStyler : public CSItemStyler_IF {
public:
    explicit CSItemStyler(std::unique_ptr<CSItemStyler_IF> styler);
    CSItemStyler(const CSItemStyler& other);
    CSItemStyler& operator=(const CSItemStyler& other);
    ~CSItemStyler() override;

    std::unique_ptr<CSItemStyler_IF> clone() const override;
    void apply(CSItemStyle& style) const override { m_Styler->apply(style); }
    std::string getName() const override { return m_Styler->getName(); }

private:
    std::unique_ptr<CSItemStyler_IF> m_Styler;
};

/// Changes one aspect of a paragraph style in place.
class CSParaStyler_IF {
public:
    virtual ~CSParaStyler_IF() = default;

    /// A new copy, owned by the caller.
    virtual std::unique_ptr<CSParaStyler_IF> clone() const = 0;
    virtual void apply(CSParaStyle& style) const = 0;
    /// The styler's class name.
    virtual std::string getName() const = 0;
};

/// The value handle of a paragraph styler: owns one styler, copies deeply, forwards to it.
/// Q7ProgramError when built without one.
class CSParaStyler : public CSParaStyler_IF {
public:
    explicit CSParaStyler(std::unique_ptr<CSParaStyler_IF> styler);
    CSParaStyler(const CSParaStyler& other);
    CSParaStyler& operator=(const CSParaStyler& other);
    ~CSParaStyler() override;

    std::unique_ptr<CSParaStyler_IF> clone() const override;
    void apply(CSParaStyle& style) const override { m_Styler->apply(style); }
    std::string getName() const override { return m_Styler->getName(); }

private:
    std::unique_ptr<CSParaStyler_IF> m_Styler;
};

} // namespace Q7_NS
