/*
 * Checks how addresses are taken apart, escaped and sorted. The mail parser and the percent
 * decoder are tried on tables of text, the decoder also against Python's own, and the encoder on
 * characters it must escape or leave. The cache tests add addresses of several schemes and follow
 * them into separate lists, through the description and through clearing.
 */
#include "application/q7_url_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Q7_NS;

TEST(MailToParser, RecipientAndDecodedHeaderFields)
{
    using Fields = std::map<std::string, std::string>;
    // The recipient is kept as written, so a%20b stays encoded while cc=c%40d becomes c@d. A
    // repeated field keeps its last value, s=2 here, and a field named recipient replaces the
    // address's own. A field with no equals sign, or with two as in k=v=w, is left out.
    const std::pair<std::string, Fields> cases[] = {
        {"mailto:someone?subject=Hi%20there&body=x", {{"recipient", "someone"}, {"subject", "Hi there"}, {"body", "x"}}},
        {"mailto:a?x", {{"recipient", "a"}}},
        {"mailto:plain@example.org", {{"recipient", "plain@example.org"}}},
        {"mailto:a%20b?cc=c%40d", {{"recipient", "a%20b"}, {"cc", "c@d"}}},
        {"mailto:a?s=1&s=2&k=v=w", {{"recipient", "a"}, {"s", "2"}}},
        {"mailto:a?recipient=b", {{"recipient", "b"}}},
        {"mailto:a?subject=caf%C3%A9", {{"recipient", "a"}, {"subject", "caf\xC3\xA9"}}},
        // Fields that do not decode are dropped, never stored half-read.
        {"mailto:a?bad=%zz&cut=%2&latin=%E9&ok=1", {{"recipient", "a"}, {"ok", "1"}}},
        {"mailto:", {{"recipient", ""}}},
    };
    for (const auto& [url, fields] : cases)
        EXPECT_EQ(parameterDictionaryForMailTo(url), fields) << url;
}

TEST(MailToParser, DecodesAsPythonsUrllibDoes)
{
    // These go unescaped into Python's single quotes inside the shell's double quotes, so a sample
    // must hold no quote, backslash, dollar sign or backtick.
    const std::vector<std::string> encoded = {"Hi%20there", "a%2Bb+c", "%E2%82%AC%20%3D%26", "100%25", "%41%62"};
    std::string script = "import urllib.parse\nfor t in [";
    for (const std::string& text : encoded)
        script += "'" + text + "',";
    script += "]: print(urllib.parse.unquote(t, errors='strict'))";
    std::unique_ptr<FILE, int (*)(FILE*)> python(popen(("python3 -c \"" + script + "\"").c_str(), "r"), pclose);
    if (!python)
        GTEST_SKIP() << "python3 cannot run";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, python.get()))
        output += buffer;
    std::string ours;
    // Each result ends in a line break because print adds one; text that fails to decode becomes a
    // marker, which shows up as a difference.
    for (const std::string& text : encoded)
        ours += percentDecoded(text).value_or("(undecodable)") + "\n";
    ASSERT_FALSE(output.empty()) << "python3 printed nothing";
    EXPECT_EQ(ours, output);
    EXPECT_EQ(parameterDictionaryForMailTo("mailto:x?subject=Hi%20there")["subject"], "Hi there");
}

TEST(EncodeString, EscapesWhatMayNotStandInAnAddress)
{
    EXPECT_EQ(encodeString("a b;c/d?e:f@g&h=i$j+k{l}m<n>o,p"),
              "a%20b%3Bc%2Fd%3Fe%3Af%40g%26h%3Di%24j%2Bk%7Bl%7Dm%3Cn%3Eo%2Cp");
    EXPECT_EQ(encodeString("caf\xC3\xA9 \"q\""), "caf%C3%A9%20%22q%22");
    // A percent sign passes through, so text that is already escaped does not get escaped a second
    // time.
    EXPECT_EQ(encodeString("safe-_.!~*'()#%"), "safe-_.!~*'()#%");
}

TEST(URLCache, FilesAddressesByExactScheme)
{
    PWURLCache cache;
    EXPECT_FALSE(cache.hasURLs());
    EXPECT_EQ(cache.description(), std::string(60, '*') + "\n NO URLS in cache");

    cache.addURL("http://a.example/");
    cache.addURL("http://a.example/");
    cache.addURL("https://b.example/");
    cache.addURL("mailto:someone?subject=Hi%20there&body=x");
    cache.addURL("file:///tmp/x.pdf");
    cache.addURL("zoziveduvezivazar://page/3");
    // Schemes are matched by case, so this goes to the other addresses, not the web ones.
    cache.addURL("HTTP://c.example/");
    cache.addURL("ftp://d.example/");

    EXPECT_EQ(cache.webURLs(), (std::vector<std::string>{"http://a.example/", "https://b.example/"}));
    EXPECT_EQ(cache.mailURLs(), (std::vector<std::string>{"mailto:someone?subject=Hi%20there&body=x"}));
    EXPECT_EQ(cache.mailRecipients(), (std::vector<std::string>{"someone"}));
    EXPECT_EQ(cache.fileURLs(), (std::vector<std::string>{"file:///tmp/x.pdf"}));
    EXPECT_EQ(cache.internalPageURLs(), (std::vector<std::string>{"zoziveduvezivazar://page/3"}));
    EXPECT_EQ(cache.otherURLs(), (std::vector<std::string>{"HTTP://c.example/", "ftp://d.example/"}));
    EXPECT_EQ(cache.lastAddedURL(), "ftp://d.example/");
    EXPECT_TRUE(cache.hasURLs());

    const std::string description = cache.description();
    EXPECT_NE(description.find("\n Web URLS in cache: \n{(\n    http://a.example/,\n    https://b.example/\n)}"),
              std::string::npos)
        << description;
    // The search includes the list's line break and indent because the word itself occurs inside
    // the mail address.
    EXPECT_EQ(description.find("\n    someone"), std::string::npos) << "recipients are not listed";

    cache.clear();
    EXPECT_FALSE(cache.hasURLs());
    EXPECT_TRUE(cache.mailRecipients().empty());
    // Clearing empties the lists but leaves the last added address.
    EXPECT_EQ(cache.lastAddedURL(), "ftp://d.example/");
}

TEST(URLCache, RecipientsAloneDoNotCount)
{
    PWURLCache cache;
    cache.addURL("mailto:a@example.org");
    cache.clear();
    EXPECT_FALSE(cache.hasURLs());
}
