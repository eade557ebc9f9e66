/*
 * Turns the scan's JSON text into a ScanListing in two steps: a small recursive-descent parser
 * builds a tree of Values, then typed lookups copy the needed fields out of that tree. The
 * parser's methods share one read position, and each leaves it just past what it consumed. Both
 * steps signal trouble by throwing, and ParseScanListing turns the exception into an error text
 * and an empty result. Fields the listing does not ask for are parsed and then ignored.
 */
#include "ScanListing.h"

#include "text/Utf.h"

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

namespace velmora::test {

namespace {

// Just enough JSON for the scan's output: objects, arrays, strings, integers, booleans, null.
struct Value;
using Object = std::map<std::string, Value>;
using Array = std::vector<Value>;
// Arrays and objects sit behind shared_ptr because Value is still incomplete inside its own
// definition. Copying a Value therefore shares its container instead of duplicating it.
struct Value {
    std::variant<std::nullptr_t, std::int64_t, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>, bool> data;
};

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    Value Document()
    {
        // Blanks may follow the outermost value, but anything else after it is refused.
        Value value = Parse();
        Blanks();
        if (at_ != text_.size()) Fail("text after the object");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error(what + " at byte " + std::to_string(at_));
    }
    void Blanks()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Skips blanks first, so they are allowed before every token, and does not consume the
    // character it returns. It throws at the end of the text, so callers can rely on at_ being a
    // valid index afterwards.
    char Peek()
    {
        Blanks();
        if (at_ >= text_.size()) Fail("unexpected end");
        return text_[at_];
    }
    void Expect(char c)
    {
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++at_;
    }

    Value Parse()
    {
        const char c = Peek();
        if (c == '{') return {ParseObject()};
        if (c == '[') return {ParseArray()};
        if (c == '"') return {ParseString()};
        // compare() clamps to the end of the text, so a short tail is merely unequal. For "nullx"
        // this yields null and leaves the x, which no caller accepts as a separator.
        if (text_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            return {nullptr};
        }
        for (const bool truth : {true, false}) {
            const std::string word = truth ? "true" : "false";
            if (text_.compare(at_, word.size(), word) != 0) continue;
            at_ += word.size();
            Value value;
            value.data.emplace<bool>(truth);
            return value;
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return {ParseInteger()};
        Fail("unexpected character");
    }

    std::shared_ptr<Object> ParseObject()
    {
        auto object = std::make_shared<Object>();
        Expect('{');
        if (Peek() == '}') return ++at_, object;
        for (;;) {
            // A key given twice keeps its last value. After a comma another key must follow, so
            // {"a":1,} fails here on the closing brace.
            std::string key = ParseString();
            Expect(':');
            (*object)[key] = Parse();
            if (Peek() == '}') return ++at_, object;
            Expect(',');
        }
    }

    std::shared_ptr<Array> ParseArray()
    {
        auto array = std::make_shared<Array>();
        Expect('[');
        if (Peek() == ']') return ++at_, array;
        for (;;) {
            array->push_back(Parse());
            if (Peek() == ']') return ++at_, array;
            Expect(',');
        }
    }

    std::int64_t ParseInteger()
    {
        std::size_t used = 0;
        // 24 characters hold any 64-bit integer, whose longest form has 20 with the sign. A lone
        // '-' or a value out of range makes stoll throw. For 1.5 it reads 1 and leaves ".5" for
        // the caller to refuse.
        const std::int64_t value = std::stoll(text_.substr(at_, 24), &used);
        at_ += used;
        return value;
    }

    std::string ParseString()
    {
        Expect('"');
        std::string out;
        while (true) {
            // Reads text_ directly instead of through Peek, since blanks inside a string belong to
            // it.
            if (at_ >= text_.size()) Fail("unterminated string");
            const char c = text_[at_++];
            if (c == '"') return out;
            // The unsigned cast keeps bytes from 0x80 up out of this test, so UTF-8 text is copied
            // through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) Fail("unterminated escape");
            const char e = text_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (at_ + 4 > text_.size()) Fail("short \\u escape");
                out += ToUtf8(std::u16string(1, static_cast<char16_t>(std::stoul(text_.substr(at_, 4), nullptr, 16))));
                at_ += 4;
                break;
            }
            default: Fail("unknown escape");
            }
        }
    }

    // A reference, not a copy: the string must outlive the parser.
    const std::string& text_;
    std::size_t at_ = 0;
};

// The returned reference points into the tree, so the object must outlive its use. A field holding
// null counts as the wrong kind, not as missing.
template <typename T>
const T& Field(const Object& object, const std::string& name)
{
    const auto found = object.find(name);
    if (found == object.end()) throw std::runtime_error("no field \"" + name + "\"");
    const T* value = std::get_if<T>(&found->second.data);
    if (!value) throw std::runtime_error("field \"" + name + "\" has the wrong kind");
    return *value;
}

} // namespace

std::optional<ScanListing> ParseScanListing(const std::string& json, std::string& error)
{
    // Catching std::exception also covers what stoll and stoul throw, not just the parser's own
    // errors. On success `error` is left untouched.
    try {
        const Value document = Parser(json).Document();
        const auto* root = std::get_if<std::shared_ptr<Object>>(&document.data);
        if (!root) throw std::runtime_error("not an object");
        ScanListing listing;
        listing.deletedCount = Field<std::int64_t>(**root, "deletedCount");
        listing.lostFolderCount = Field<std::int64_t>(**root, "lostFolderCount");
        listing.damagedCount = Field<std::int64_t>(**root, "damagedCount");
        for (const Value& entry : *Field<std::shared_ptr<Array>>(**root, "files")) {
            const auto* file = std::get_if<std::shared_ptr<Object>>(&entry.data);
            if (!file) throw std::runtime_error("a file that is not an object");
            ListedFile listed;
            listed.folder = Field<std::string>(**file, "folder");
            listed.name = Field<std::string>(**file, "name");
            // A line whose value the scan could not read has no record or size.
            if ((*file)->count("record")) {
                // Once a record is given a size is required too, or the whole listing is refused.
                // Without a record both keep their -1.
                listed.record = Field<std::int64_t>(**file, "record");
                listed.size = Field<std::int64_t>(**file, "size");
            }
            listing.files.push_back(std::move(listed));
        }
        return listing;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace velmora::test
