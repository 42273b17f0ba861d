#pragma once

#include "core_engine/file/q7_url_cache_if.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS {

/// The fields of a "mailto:" address: "recipient" (the part before the first "?", as
/// written) and each header field "key=value" after it, both percent-decoded as UTF-8. A
/// piece that is not one key and one value, or that does not decode, is skipped; a later
/// field replaces an earlier one of the same key, and a field named "recipient" the
/// recipient.
std::map<std::string, std::string> parameterDictionaryForMailTo(const std::string& url);

/// The text percent-decoded as UTF-8; nullopt when an escape is malformed or the bytes are not
/// UTF-8.
std::optional<std::string> percentDecoded(const std::string& text);

/// The text percent-escaped (UTF-8) for use in an address: every character that may never
/// stand in one (controls, blanks, non-ASCII, "\"<>[\\]^`{|}"), and ";/?:@&=$+{}<>,".
std::string encodeString(const std::string& text);

/// Every hyperlink address the running application has seen, filed by kind: the hyperlink
/// editor offers them again. Schemes compare exactly, so "HTTP" is another scheme.
class PWURLCache : public URLCache_IF {
public:
    PWURLCache() = default;

    void addURL(const std::string& url) override;
    /// Empties every list; the last address added stays.
    void clear();
    /// Whether any address is held (the recipients are not counted).
    bool hasURLs() const;

    std::vector<std::string> webURLs() const { return {m_WebURLs.begin(), m_WebURLs.end()}; }
    std::vector<std::string> mailURLs() const { return {m_MailURLs.begin(), m_MailURLs.end()}; }
    std::vector<std::string> mailRecipients() const { return {m_MailRecipients.begin(), m_MailRecipients.end()}; }
    std::vector<std::string> fileURLs() const { return {m_FileURLs.begin(), m_FileURLs.end()}; }
    std::vector<std::string> internalPageURLs() const { return {m_InternalPageURLs.begin(), m_InternalPageURLs.end()}; }
    std::vector<std::string> otherURLs() const { return {m_OtherURLs.begin(), m_OtherURLs.end()}; }
    const std::string& lastAddedURL() const { return m_lastAddedURL; }

    /// A text for the log listing the addresses by kind (not the recipients).
    std::string description() const;

private:
    std::set<std::string> m_WebURLs;
    std::set<std::string> m_MailURLs;
    std::set<std::string> m_MailRecipients;
    std::set<std::string> m_FileURLs;
    std::set<std::string> m_InternalPageURLs;
    std::set<std::string> m_OtherURLs;
    std::string m_lastAddedURL;
};

} // namespace Q7_NS
