/*
 * Turns an HTML string into a title and plain body text in a single forward scan, without building
 * a tree. Text between tags has its character references decoded and goes to a TextBuilder that
 * collapses white space. Tags are read only for their lowercase name, and attributes are skipped.
 * Comments and "<!" or "<?" constructs are skipped, and script, style, title and textarea contents
 * are taken raw up to their end tag. Text inside head stays out of the body, block tags end the
 * current line, and table cells add a space.
 */
#include "platform/ui/WebDocument.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ui {

namespace {

// The five ASCII white-space characters; vertical tab is not one of them.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Lowers ASCII only; bytes of multibyte UTF-8 sequences pass through unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// prefix must already be lowercase, since only text is lowered. at must not exceed text.size(), or
// the unsigned subtraction wraps.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != prefix[i]) return false;
    return true;
}

// A character reference to NUL is not a character either (as HTML reads it).
void appendUtf8(std::string& out, std::uint32_t cp) {
    foundation::text::appendUtf8(out, cp == 0 ? foundation::text::kReplacementCharacter : char32_t(cp));
}

// Decodes the character reference at text[at] ('&'); returns how many bytes it took, or 0
// when it is not one we know (the '&' then stays as it is).
std::size_t decodeReference(std::string_view text, std::size_t at, std::string& out) {
    // The ';' must lie at most ten bytes past the '&'; "&nbsp;" spans six bytes.
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos || end - at > 10) return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // "&#;" and "&#x;" have no digits, and "&#12a;" has a non-digit; all of them stay literal.
        if (digits.empty()) return 0;
        std::uint32_t cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && lower(c) >= 'a' && lower(c) <= 'f')
                d = lower(c) - 'a' + 10;
            else
                return 0;
            // Saturates at 0x110000, one past the last code point, so long digit runs cannot
            // overflow. For example, "&#x4A;" gives 4*16+10 = 74.
            cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
        }
        appendUtf8(out, cp);
        // The count includes both the '&' and the ';'.
        return end - at + 1;
    }
    // Only these six names are known, and they are matched case-sensitively.
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 6> kNamed{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}}};
    for (const auto& [n, cp] : kNamed)
        if (n == name) {
            appendUtf8(out, cp);
            return end - at + 1;
        }
    return 0;
}

// An '&' that starts no known reference is copied as a plain character.
std::string decodeReferences(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&')
            if (const std::size_t n = decodeReference(text, i, out)) {
                i += n;
                continue;
            }
        out += text[i++];
    }
    return out;
}

// Leading and trailing white space are dropped, and each inner run becomes one space: "  a \n b "
// gives "a b".
std::string collapseSpace(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

bool isBlock(std::string_view tag) {
    static constexpr std::array<std::string_view, 33> kBlocks{
        "address", "article",  "aside",      "blockquote", "body",   "br",   "dd",   "div", "dl",
        "dt",      "fieldset", "figcaption", "figure",     "footer", "form", "h1",   "h2",  "h3",
        "h4",      "h5",       "h6",         "header",     "hr",     "li",   "main", "nav", "ol",
        "p",       "pre",      "section",    "table",      "tr",     "ul"};
    // The tag must be lowercase. br and hr are listed so that they break lines.
    return std::find(kBlocks.begin(), kBlocks.end(), tag) != kBlocks.end();
}

// Builds the body text with white space collapsed and blocks on lines of their own.
class TextBuilder {
public:
    // Spaces and breaks stay pending until a visible character arrives, so none are written at the
    // ends, and runs collapse. A pending break wins over a space, and no space follows a newline:
    // "<p>a</p>  <p>b</p>" gives "a\nb".
    void text(std::string_view decoded) {
        for (char c : decoded) {
            if (isSpace(c)) {
                m_space = true;
                continue;
            }
            if (m_newline && !m_out.empty()) {
                m_out += '\n';
            } else if (m_space && !m_out.empty() && m_out.back() != '\n') {
                m_out += ' ';
            }
            m_newline = m_space = false;
            m_out += c;
        }
    }
    void lineBreak() { m_newline = true; }
    void space() { m_space = true; }
    // Leaves the string moved-from, so call it once.
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
    bool m_space = false;
    bool m_newline = false;
};

} // namespace

WebDocument WebDocument::parse(std::string_view html) {
    WebDocument doc;
    TextBuilder body;
    bool inHead = false;
    bool haveTitle = false;
    std::size_t i = 0;
    const std::size_t n = html.size();
    while (i < n) {
        if (html[i] != '<') {
            // find gives npos when no '<' follows; the min with n turns that into the end of
            // input.
            const std::size_t next = std::min(html.find('<', i), n);
            if (!inHead) body.text(decodeReferences(html.substr(i, next - i)));
            i = next;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            // An unterminated comment swallows the rest of the input.
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == '/';
        const std::size_t nameStart = i + (closing ? 2 : 1);
        // These are skipped up to the next '>' without quote handling, even after "</".
        if (nameStart < n && (html[nameStart] == '!' || html[nameStart] == '?')) {
            const std::size_t end = html.find('>', nameStart);
            i = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        if (nameStart >= n || !isAlpha(html[nameStart])) {
            // A '<' that opens no tag is text.
            if (!inHead) body.text("<");
            // "a < b" yields "a < b", because the space before '<' is still pending when "<" is
            // appended.
            ++i;
            continue;
        }
        // The name runs up to white space, '>' or '/', lowered as it goes: "<BR/>" gives "br".
        std::size_t nameEnd = nameStart;
        std::string tag;
        while (nameEnd < n && !isSpace(html[nameEnd]) && html[nameEnd] != '>' && html[nameEnd] != '/')
            tag += lower(html[nameEnd++]);
        // The end of the tag, past quoted attribute values that may hold '>'.
        std::size_t end = nameEnd;
        // Holds the open quote character, so a '>' inside "..." or '...' does not end the tag. An
        // unclosed quote runs to the end of input.
        char quote = 0;
        while (end < n && (quote || html[end] != '>')) {
            if (quote && html[end] == quote)
                quote = 0;
            else if (!quote && (html[end] == '"' || html[end] == '\''))
                quote = html[end];
            ++end;
        }
        i = end < n ? end + 1 : n;

        // Only opening tags start raw text; a stray end tag is handled as an ordinary tag.
        if (!closing && (tag == "script" || tag == "style" || tag == "title" || tag == "textarea")) {
            // Raw text up to the matching end tag.
            std::size_t close = i;
            while (close < n && !(html[close] == '<' && startsWithNoCase(html, close, "</" + tag)))
                ++close;
            // Only the first title is kept, even one outside head. Script and style contents are
            // dropped.
            if (tag == "title" && !haveTitle) {
                doc.title = collapseSpace(decodeReferences(html.substr(i, close - i)));
                haveTitle = true;
            } else if (tag == "textarea" && !inHead) {
                body.text(decodeReferences(html.substr(i, close - i)));
            }
            // With no end tag, the rest of the input is consumed.
            const std::size_t after = close < n ? html.find('>', close) : std::string_view::npos;
            i = after == std::string_view::npos ? n : after + 1;
            continue;
        }
        if (tag == "head") {
            // An opening body also ends head mode when head was never closed.
            inHead = !closing;
        } else if (tag == "body" && !closing) {
            inHead = false;
        }
        // Closing tags count too, so "<p>a</p>b" puts b on its own line.
        if (isBlock(tag))
            body.lineBreak();
        else if (tag == "td" || tag == "th")
            body.space();
    }
    doc.text = body.take();
    return doc;
}

} // namespace ui
