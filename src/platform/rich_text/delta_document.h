#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

class QTextCursor;
class QTextDocument;

namespace zelvora::delta {

// A rich-text document as it is stored and exchanged: a JSON list of insert
// operations, {"insert": text or embedded object, "attributes": {...}}. Each
// "\n" ends a line and carries the line's attributes (heading, list, quote,
// code block, indent, alignment, direction); the other inserts carry the
// attributes of their characters (bold, italic, underline, strike, inline
// code, link, and any other). A document ends with "\n".
//
// A QTextDocument built from such a list keeps every operation's attributes
// beside the formats it shows, so attributes the editor does not know, and
// embedded objects, come back out unchanged.

inline constexpr std::string_view kEmptyDocument = R"([{"insert":"\n"}])";

// The operations of a stored text; nullopt when the text is not a JSON list
// of insert operations.
std::optional<Json> readOperations(std::string_view text);

// Replaces the content of `document` with the operations. False (and the
// document left empty) when they are not a list of insert operations.
bool toDocument(const Json& operations, QTextDocument& document);
// The same from a stored text.
bool loadDocument(std::string_view text, QTextDocument& document);

// The operations of `document`, neighbours with equal attributes merged.
Json toOperations(const QTextDocument& document);
// Their stored text, written compactly.
std::string toText(const QTextDocument& document);

// What a reader sees of a stored text: the inserted texts, without the
// JSON around them, the embedded objects and the document's last line break.
// Empty when the text is not a list of insert operations.
std::string plainText(std::string_view text);

// Line formats as the editor's toolbar sets them on the lines of the
// cursor's selection.
enum class ListKind { none, bullet, ordered, unchecked, checked };

// Heading level 1 to 6; 0 makes the lines plain text again.
void setHeading(QTextCursor& cursor, int level);
// A list of that kind; ListKind::none takes the lines out of their list.
void setList(QTextCursor& cursor, ListKind kind);
void setBlockQuote(QTextCursor& cursor, bool on);
void setCodeBlock(QTextCursor& cursor, bool on);
// The link of the selection (or of what is typed next); "" removes it.
void setLink(QTextCursor& cursor, const QString& href);

int headingOf(const QTextCursor& cursor);
ListKind listOf(const QTextCursor& cursor);
bool isBlockQuote(const QTextCursor& cursor);
bool isCodeBlock(const QTextCursor& cursor);

}  // namespace zelvora::delta
