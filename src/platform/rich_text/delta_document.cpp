#include "platform/rich_text/delta_document.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/json_text.h"

namespace zelvora::delta {
namespace {

// Each operation's attributes as they were read, kept beside the formats
// that show them: a character's and a line's.
constexpr int kCharAttributes = QTextFormat::UserProperty + 0x501;
constexpr int kLineAttributes = QTextFormat::UserProperty + 0x502;
// The JSON of an embedded object, on its object replacement character.
constexpr int kEmbed = QTextFormat::UserProperty + 0x503;
// Marks a line as code. The line is recognised by this flag when written back, not by its
// background.
constexpr int kCodeBlock = QTextFormat::UserProperty + 0x504;

constexpr QChar kObject = QChar::ObjectReplacementCharacter;
const QColor kLinkColor{0x1E, 0x63, 0xC8};
const QColor kCodeBackground{0xEE, 0xEF, 0xF2};
constexpr int kQuoteMargin = 16;

// Compact, on one line. Malformed UTF-8 inside a string is replaced, where the default handler
// would throw.
std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QString toQString(const Json& value) { return QString::fromStdString(dump(value)); }

Json storedAttributes(const QTextFormat& format, int property) {
  if (!format.hasProperty(property)) return Json::object();
  Json value = parseJson(format.stringProperty(property).toStdString());
  return value.is_object() ? value : Json::object();
}

// Only a JSON true counts: the string "true" or the number 1 does not.
bool isTrue(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  return it != attributes.end() && it->is_boolean() && it->get<bool>();
}

// Set, and not false or null: code blocks may name their language.
bool isSet(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  return it != attributes.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

std::string textOf(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  return it != attributes.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// 0 stands for missing, not an integer, or outside 1 to 99. The upper bound also limits how many
// levels ListRuns makes for an indent.
int intOf(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  if (it == attributes.end() || !it->is_number_integer()) return 0;
  const auto v = it->get<std::int64_t>();
  return v > 0 && v < 100 ? static_cast<int>(v) : 0;
}

// The operations' overlay: a key changes only where the format now says
// something else than the stored value, so whatever the format cannot say
// stays as it was written.
void overlayFlag(Json& attributes, const char* key, bool now) {
  // Compares by isSet, so a code block stored as "python" keeps that value while the flag is on
  // and is not overwritten with true.
  if (isSet(attributes, key) == now) return;
  if (now) {
    attributes[key] = true;
  } else {
    attributes.erase(key);
  }
}

// An empty text means that the format has no such value. A stored value that is not a string reads
// as empty too, so it stays as long as the format has nothing to say.
void overlayText(Json& attributes, const char* key, const std::string& now) {
  if (textOf(attributes, key) == now) return;
  if (now.empty()) {
    attributes.erase(key);
  } else {
    attributes[key] = now;
  }
}

void overlayInt(Json& attributes, const char* key, int now) {
  // A stored value intOf reads as 0, such as an indent of 150, is left in place while the format
  // also says 0.
  if (intOf(attributes, key) == now) return;
  if (now == 0) {
    attributes.erase(key);
  } else {
    attributes[key] = now;
  }
}

// One operation with a key besides insert and attributes, such as retain or delete, refuses the
// whole array. Null attributes are accepted and an empty array passes. Code that reads
// op["insert"] on a constant operation relies on this check, as the key must be there.
bool isOperations(const Json& operations) {
  if (!operations.is_array()) return false;
  for (const Json& op : operations) {
    if (!op.is_object()) return false;
    const auto insert = op.find("insert");
    if (insert == op.end() || !(insert->is_string() || insert->is_object())) return false;
    for (const auto& [key, value] : op.items()) {
      if (key == "attributes") {
        if (!value.is_object() && !value.is_null()) return false;
      } else if (key != "insert") {
        return false;
      }
    }
  }
  return true;
}

Json attributesOf(const Json& op) {
  const auto it = op.find("attributes");
  return it != op.end() && it->is_object() ? *it : Json::object();
}

// Steps of Qt's relative font size. Level 4 has the size of plain text, as have 0 and unknown
// levels.
int sizeAdjustment(int heading) {
  switch (heading) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    case 5: return -1;
    case 6: return -2;
    default: return 0;
  }
}

// Later settings win: an explicit color replaces the link color, and an explicit background the
// code background. Attributes without a visible format are still kept in the property.
QTextCharFormat charFormatOf(const Json& attributes) {
  QTextCharFormat f;
  if (attributes.empty()) return f;
  f.setProperty(kCharAttributes, toQString(attributes));
  if (isTrue(attributes, "bold")) f.setFontWeight(QFont::Bold);
  if (isTrue(attributes, "italic")) f.setFontItalic(true);
  if (isTrue(attributes, "underline")) f.setFontUnderline(true);
  if (isTrue(attributes, "strike")) f.setFontStrikeOut(true);
  if (isTrue(attributes, "code")) {
    f.setFontFixedPitch(true);
    f.setFontFamilies(QStringList{QStringLiteral("monospace")});
    f.setBackground(kCodeBackground);
  }
  if (const std::string link = textOf(attributes, "link"); !link.empty()) {
    f.setAnchor(true);
    f.setAnchorHref(QString::fromStdString(link));
    f.setForeground(kLinkColor);
  }
  // A value QColor cannot parse changes nothing on screen. Colors have no overlay in
  // charAttributes, so they are written back from the kept JSON.
  if (const QColor c(QString::fromStdString(textOf(attributes, "color"))); c.isValid()) {
    f.setForeground(c);
  }
  if (const QColor c(QString::fromStdString(textOf(attributes, "background"))); c.isValid()) {
    f.setBackground(c);
  }
  return f;
}

ListKind listKindOf(const std::string& name) {
  if (name == "bullet") return ListKind::bullet;
  if (name == "ordered") return ListKind::ordered;
  if (name == "checked") return ListKind::checked;
  if (name == "unchecked") return ListKind::unchecked;
  return ListKind::none;
}

const char* listName(ListKind kind) {
  switch (kind) {
    case ListKind::bullet: return "bullet";
    case ListKind::ordered: return "ordered";
    case ListKind::checked: return "checked";
    case ListKind::unchecked: return "unchecked";
    case ListKind::none: break;
  }
  return "";
}

// Lines of one family stand in one list: checked and unchecked items share it.
int familyOf(ListKind kind) {
  switch (kind) {
    case ListKind::ordered: return 1;
    case ListKind::checked:
    case ListKind::unchecked: return 2;
    default: return 0;
  }
}

// The marker is looked at before the list's style: checklists are made with the same disc style as
// bullets, so only the marker tells them apart.
ListKind listKindOf(const QTextBlock& block) {
  const QTextList* list = block.textList();
  if (list == nullptr) return ListKind::none;
  switch (block.blockFormat().marker()) {
    case QTextBlockFormat::MarkerType::Checked: return ListKind::checked;
    case QTextBlockFormat::MarkerType::Unchecked: return ListKind::unchecked;
    case QTextBlockFormat::MarkerType::NoMarker: break;
  }
  switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: return ListKind::ordered;
    default: return ListKind::bullet;
  }
}

QTextListFormat listFormat(ListKind kind, int indent) {
  QTextListFormat f;
  f.setStyle(kind == ListKind::ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
  // Qt's list indent starts at 1 where the attribute starts at 0, so readers of this format
  // subtract 1 again.
  f.setIndent(indent + 1);
  return f;
}

QTextBlockFormat::MarkerType markerOf(ListKind kind) {
  if (kind == ListKind::checked) return QTextBlockFormat::MarkerType::Checked;
  if (kind == ListKind::unchecked) return QTextBlockFormat::MarkerType::Unchecked;
  return QTextBlockFormat::MarkerType::NoMarker;
}

// Selects the line with a copy, so the caller's cursor stays where it is. Merging changes the size
// and leaves bold, links and the rest; the block's own character format is merged too, so that an
// empty line also takes the size. Heading 0 sets the adjustment back to 0.
void showHeading(QTextCursor& lineCursor, int heading) {
  QTextCharFormat size;
  size.setProperty(QTextFormat::FontSizeAdjustment, sizeAdjustment(heading));
  QTextCursor c = lineCursor;
  c.movePosition(QTextCursor::StartOfBlock);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.mergeCharFormat(size);
  c.mergeBlockCharFormat(size);
}

// Lines a list takes before Qt's cost of one more grows too much: Qt revisits
// every line of a list each time one joins it, so one long list costs the
// square of its length. A longer bullet list or checklist goes on in a new
// list of the same format (their markers do not count, so the split shows
// nothing); a longer numbered list is shown by NumberedLines.
constexpr int kListChunk = 128;

// Where each line of a document stands in its lists: lines of one family at
// one indent level run on in one list until a line of another family, or one
// without a list, comes between. Run once to count each run's lines, then
// again to build them.
struct ListRuns {
  struct Open {
    int family = -1;
    int run = -1;
    int lines = 0;
  };
  // One open run per indent level, indexed by the indent.
  std::vector<Open> levels;
  int runs = 0;

  // The line's run and its number in the run, from 1.
  std::pair<int, int> add(ListKind kind, int indent) {
    // A shallower line closes the deeper runs. Numbered lines at indents 0, 1, 0, 1 get the runs
    // 0, 1, 0, 2 and the numbers 1, 1, 2, 1: the outer list goes on, the inner one starts anew.
    if (levels.size() > static_cast<std::size_t>(indent) + 1) levels.resize(indent + 1);
    if (levels.size() <= static_cast<std::size_t>(indent)) levels.resize(indent + 1);
    Open& open = levels[indent];
    const int family = familyOf(kind);
    const bool full = kind != ListKind::ordered && open.lines >= kListChunk;
    if (open.run >= 0 && open.family == family && !full) return {open.run, ++open.lines};
    open = {family, runs++, 1};
    return {open.run, 1};
  }
  // Leaves runs as it is, so a run number is not used twice in a document.
  void endLists() { levels.clear(); }
};

// The list format of a line's list.
struct LineList {
  ListKind kind = ListKind::none;
  int indent = 0;
};

LineList lineListOf(const Json& attributes) {
  return {listKindOf(textOf(attributes, "list")), intOf(attributes, "indent")};
}

// A numbered list longer than kListChunk lines, in lists of at most nine lines
// that show the right numbers: Qt numbers a list's lines from 1 and puts its
// format's prefix and suffix around that number, so line (10q + d) * 10^z,
// with d from 1 to 9, is line d of the list whose prefix is q and whose suffix
// is z zeros and the dot (the other way round when the first of its lines is
// right-to-left, as Qt writes the suffix first there). Lines 1 to 9 stand in
// one list, 11 to 19 in another, 10, 20, ..., 90 in a third, and so on.
class NumberedLines {
 public:
  explicit NumberedLines(int indent) : indent_(indent) {}

  // The number must be at least 1, as 0 would keep the loop going forever. For 120 one zero is
  // taken off, leaving 12: the key is {1, 1} and the line is the second of the list with prefix
  // "1" and suffix "0.", after 110. Numbers must come in order from 1 without gaps, since a line's
  // digit is simply its place in its list.
  void add(QTextCursor& c, int number) {
    int zeros = 0;
    while (number % 10 == 0) {
      number /= 10;
      ++zeros;
    }
    const std::pair<int, int> key{number / 10, zeros};
    const auto it = lists_.find(key);
    if (it != lists_.end()) {
      it->second->add(c.block());
      return;
    }
    const bool rtl = c.blockFormat().layoutDirection() == Qt::RightToLeft;
    const QString tens = key.first > 0 ? QString::number(key.first) : QString();
    const QString end = QString(zeros, QLatin1Char('0'));
    QTextListFormat f = listFormat(ListKind::ordered, indent_);
    f.setNumberPrefix(rtl ? end : tens);
    f.setNumberSuffix(rtl ? QLatin1Char('.') + tens : end + QLatin1Char('.'));
    lists_.emplace(key, c.createList(f));
  }

 private:
  int indent_;
  std::map<std::pair<int, int>, QTextList*> lists_;
};

// The lists of a document being read.
class OpenLists {
 public:
  // `runLines`: each run's number of lines, from a first pass.
  explicit OpenLists(std::vector<int> runLines) : runLines_(std::move(runLines)) {}

  // Puts the cursor's block into the list of its run. A run's first line decides how the run is
  // shown: a numbered run of 128 lines is one Qt list, one of 129 goes through NumberedLines from
  // its first line on.
  void add(QTextCursor& c, ListKind kind, int indent) {
    const auto [run, number] = runs_.add(kind, indent);
    if (static_cast<std::size_t>(run) >= lists_.size()) lists_.resize(run + 1);
    RunList& list = lists_[static_cast<std::size_t>(run)];
    // at throws if this pass meets a run the first pass did not count.
    if (number == 1 && kind == ListKind::ordered && runLines_.at(run) > kListChunk) {
      list.numbered = std::make_unique<NumberedLines>(indent);
    }
    if (list.numbered) {
      list.numbered->add(c, number);
    } else if (number == 1) {
      list.list = c.createList(listFormat(kind, indent));
    } else {
      list.list->add(c.block());
    }
  }
  void endLists() { runs_.endLists(); }

 private:
  struct RunList {
    // The document owns its lists; this only points at one.
    QTextList* list = nullptr;
    std::unique_ptr<NumberedLines> numbered;
  };
  ListRuns runs_;
  std::vector<int> runLines_;
  std::vector<RunList> lists_;
};

// Each list run's number of lines, as OpenLists will meet them.
std::vector<int> runLinesOf(const Json& operations) {
  ListRuns runs;
  std::vector<int> lines;
  for (const Json& op : operations) {
    const Json& insert = op["insert"];
    if (!insert.is_string()) continue;
    const auto& text = insert.get_ref<const std::string&>();
    // Each newline ends one line with this operation's attributes, so "a\nb\n" counts two. An
    // operation without a newline neither continues nor ends a list.
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    if (breaks == 0) continue;
    const LineList line = lineListOf(attributesOf(op));
    for (std::ptrdiff_t i = 0; i < breaks; ++i) {
      if (line.kind == ListKind::none) {
        runs.endLists();
        continue;
      }
      const auto [run, number] = runs.add(line.kind, line.indent);
      if (static_cast<std::size_t>(run) >= lines.size()) lines.resize(run + 1);
      // The numbers in a run rise by one, so the last one written is the run's line count.
      lines[static_cast<std::size_t>(run)] = number;
    }
  }
  return lines;
}

// Formats the line the cursor stands in. The block format must be set before the line joins a
// list, because NumberedLines reads the direction from the block.
void applyLine(QTextCursor& c, const Json& attributes, OpenLists& lists) {
  QTextBlockFormat bf;
  if (!attributes.empty()) bf.setProperty(kLineAttributes, toQString(attributes));
  const int heading = intOf(attributes, "header");
  if (heading >= 1 && heading <= 6) bf.setHeadingLevel(heading);
  if (isSet(attributes, "blockquote")) {
    bf.setProperty(QTextFormat::BlockQuoteLevel, 1);
    bf.setLeftMargin(kQuoteMargin);
  }
  if (isSet(attributes, "code-block")) {
    bf.setProperty(kCodeBlock, true);
    bf.setBackground(kCodeBackground);
    bf.setNonBreakableLines(true);
  }
  const std::string align = textOf(attributes, "align");
  if (align == "center") bf.setAlignment(Qt::AlignHCenter);
  if (align == "right") bf.setAlignment(Qt::AlignRight);
  if (align == "justify") bf.setAlignment(Qt::AlignJustify);
  if (textOf(attributes, "direction") == "rtl") bf.setLayoutDirection(Qt::RightToLeft);
  const auto [kind, indent] = lineListOf(attributes);
  // A list line's depth is held by its list's format; setting it on the block as well would indent
  // the line twice.
  if (kind == ListKind::none) bf.setIndent(indent);
  bf.setMarker(markerOf(kind));
  c.setBlockFormat(bf);
  if (heading > 0) showHeading(c, heading);
  if (kind == ListKind::none) {
    lists.endLists();
  } else {
    lists.add(c, kind, indent);
  }
}

Json lineAttributes(const QTextBlock& block) {
  const QTextBlockFormat bf = block.blockFormat();
  Json a = storedAttributes(bf, kLineAttributes);
  overlayInt(a, "header", bf.headingLevel());
  const ListKind kind = listKindOf(block);
  overlayText(a, "list", listName(kind));
  // Takes the depth from where applyLine and setList put it: the list for a list line, the block
  // for others.
  const int indent = block.textList() ? block.textList()->format().indent() - 1 : bf.indent();
  overlayInt(a, "indent", indent);
  overlayFlag(a, "blockquote", bf.intProperty(QTextFormat::BlockQuoteLevel) > 0);
  overlayFlag(a, "code-block", bf.boolProperty(kCodeBlock));
  std::string align;
  // Asked only when an alignment was set, so a line with the default one gains no "align".
  if (bf.hasProperty(QTextFormat::BlockAlignment)) {
    const Qt::Alignment h = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter) align = "center";
    if (h & (Qt::AlignRight | Qt::AlignTrailing)) align = "right";
    if (h & Qt::AlignJustify) align = "justify";
  }
  overlayText(a, "align", align);
  overlayText(a, "direction", bf.layoutDirection() == Qt::RightToLeft ? "rtl" : "");
  return a;
}

Json charAttributes(const QTextCharFormat& f) {
  Json a = storedAttributes(f, kCharAttributes);
  // Any weight from DemiBold up is written as bold, though reading sets Bold.
  overlayFlag(a, "bold", f.fontWeight() >= QFont::DemiBold);
  overlayFlag(a, "italic", f.fontItalic());
  overlayFlag(a, "underline", f.fontUnderline());
  overlayFlag(a, "strike", f.fontStrikeOut());
  overlayFlag(a, "code", f.fontFixedPitch());
  overlayText(a, "link", f.isAnchor() ? f.anchorHref().toStdString() : std::string{});
  return a;
}

// Appends an operation, merged into the last one when both insert text
// with equal attributes.
void push(Json& operations, Json insert, Json attributes) {
  if (insert.is_string() && !operations.empty()) {
    Json& last = operations.back();
    // Plain text and the newline of a line without attributes so join into one insert: "a", "\n",
    // "b", "\n" become "a\nb\n". Embedded objects are not merged.
    if (last["insert"].is_string() && attributesOf(last) == attributes) {
      last["insert"] = last["insert"].get<std::string>() + insert.get<std::string>();
      return;
    }
  }
  Json op = Json::object();
  op["insert"] = std::move(insert);
  if (!attributes.empty()) op["attributes"] = std::move(attributes);
  operations.push_back(std::move(op));
}

// Calls fn for every line the selection touches, including one where it only ends at the start.
// Each call gets a cursor of its own, and the edit block makes all the changes one undo step.
void forEachLine(QTextCursor& cursor, const std::function<void(QTextCursor&)>& fn) {
  QTextDocument* doc = cursor.document();
  QTextBlock block = doc->findBlock(cursor.selectionStart());
  const QTextBlock last = doc->findBlock(cursor.selectionEnd());
  cursor.beginEditBlock();
  while (block.isValid()) {
    QTextCursor line(block);
    fn(line);
    if (block == last) break;
    block = block.next();
  }
  cursor.endEditBlock();
}

}  // namespace

std::optional<Json> readOperations(std::string_view text) {
  Json value = parseJson(text);
  if (!isOperations(value)) return std::nullopt;
  return value;
}

bool toDocument(const Json& operations, QTextDocument& document) {
  // Cleared before the check, so refused operations leave an empty document and not the previous
  // one.
  document.clear();
  if (!isOperations(operations)) return false;
  QTextCursor c(&document);
  c.beginEditBlock();
  // The counting pass runs over all operations before the first line is built.
  OpenLists lists(runLinesOf(operations));
  // A newline does not open the next block at once; startLine does so when more content comes.
  // Otherwise "a\n" would end in an empty extra block, which toOperations would write as a second
  // newline.
  bool lineEnded = false;
  const auto startLine = [&] {
    if (!lineEnded) return;
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    lineEnded = false;
  };
  for (const Json& op : operations) {
    const Json attributes = attributesOf(op);
    const Json& insert = op["insert"];
    if (insert.is_object()) {
      startLine();
      QTextCharFormat f = charFormatOf(attributes);
      f.setProperty(kEmbed, toQString(insert));
      // An embedded object takes one character in the text; its JSON sits in that character's
      // format.
      c.insertText(QString(kObject), f);
      continue;
    }
    const QString text = QString::fromStdString(insert.get<std::string>());
    qsizetype from = 0;
    while (true) {
      const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
      const QString piece = text.mid(from, end < 0 ? -1 : end - from);
      if (!piece.isEmpty()) {
        startLine();
        c.insertText(piece, charFormatOf(attributes));
      }
      if (end < 0) break;
      // Needed for empty lines: in "\n\n" the second newline finds the first line ended and must
      // open a block before it is formatted.
      startLine();
      applyLine(c, attributes, lists);
      lineEnded = true;
      from = end + 1;
    }
  }
  c.endEditBlock();
  // Loading is not an edit: it cannot be undone and does not mark the document as modified.
  document.clearUndoRedoStacks();
  document.setModified(false);
  return true;
}

bool loadDocument(std::string_view text, QTextDocument& document) {
  const std::optional<Json> operations = readOperations(text);
  if (!operations) {
    document.clear();
    return false;
  }
  return toDocument(*operations, document);
}

Json toOperations(const QTextDocument& document) {
  Json operations = Json::array();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      Json attributes = charAttributes(f);
      const QString text = fragment.text();
      const Json embed =
          f.hasProperty(kEmbed) ? parseJson(f.stringProperty(kEmbed).toStdString()) : Json();
      if (!embed.is_object()) {
        push(operations, text.toStdString(), attributes);
        continue;
      }
      // Neighbouring characters with the same format share a fragment, so two equal objects, or
      // text that took on an object's format, arrive together. The fragment is cut at each object
      // character: object, "ab", object gives three operations.
      QString run;
      for (const QChar ch : text) {
        if (ch != kObject) {
          run += ch;
          continue;
        }
        if (!run.isEmpty()) push(operations, run.toStdString(), attributes);
        run.clear();
        push(operations, embed, attributes);
      }
      if (!run.isEmpty()) push(operations, run.toStdString(), attributes);
    }
    // Every block ends with a newline carrying the line's attributes, so text read without a final
    // newline is written back with one.
    push(operations, "\n", lineAttributes(block));
  }
  return operations;
}

std::string toText(const QTextDocument& document) { return dump(toOperations(document)); }

// Embedded objects are left out, and just one final newline is dropped: "a\n\n" gives "a\n". Text
// that does not hold operations gives an empty string.
std::string plainText(std::string_view text) {
  const std::optional<Json> operations = readOperations(text);
  if (!operations) return {};
  std::string plain;
  for (const Json& op : *operations) {
    if (op["insert"].is_string()) plain += op["insert"].get<std::string>();
  }
  if (!plain.empty() && plain.back() == '\n') plain.pop_back();
  return plain;
}

// The level on the block is what gets written back; the font size only shows it, so both are
// changed together. Level 0 makes the line plain again.
void setHeading(QTextCursor& cursor, int level) {
  forEachLine(cursor, [level](QTextCursor& line) {
    QTextBlockFormat bf = line.blockFormat();
    bf.setHeadingLevel(level);
    line.setBlockFormat(bf);
    showHeading(line, level);
  });
}

// Puts the selected lines into one list, whose depth is that of the first line, or takes them out
// of their lists with ListKind::none, keeping each line's depth.
void setList(QTextCursor& cursor, ListKind kind) {
  QTextList* list = nullptr;
  forEachLine(cursor, [&](QTextCursor& line) {
    QTextBlock block = line.block();
    int indent = line.blockFormat().indent();
    if (QTextList* old = block.textList()) {
      indent = old->format().indent() - 1;
      old->remove(block);
    }
    // Read only after remove, which changes the block's format; an earlier copy would bring the
    // old list back.
    QTextBlockFormat bf = line.blockFormat();
    // The depth moves to the block when the line leaves its list, and to the list's format
    // otherwise.
    bf.setIndent(kind == ListKind::none ? indent : 0);
    bf.setMarker(markerOf(kind));
    line.setBlockFormat(bf);
    if (kind == ListKind::none) return;
    if (list == nullptr) {
      // Joins the list just above when it is of the same family and depth.
      const QTextBlock above = block.previous();
      QTextList* prev = above.isValid() ? above.textList() : nullptr;
      if (prev != nullptr && familyOf(listKindOf(above)) == familyOf(kind) &&
          prev->format().indent() == indent + 1) {
        list = prev;
        list->add(block);
      } else {
        list = line.createList(listFormat(kind, indent));
      }
    } else {
      list->add(block);
    }
  });
}

void setBlockQuote(QTextCursor& cursor, bool on) {
  forEachLine(cursor, [on](QTextCursor& line) {
    QTextBlockFormat bf = line.blockFormat();
    // Off is written as 0 and not cleared: the readers test for a level above 0.
    bf.setProperty(QTextFormat::BlockQuoteLevel, on ? 1 : 0);
    bf.setLeftMargin(on ? kQuoteMargin : 0);
    line.setBlockFormat(bf);
  });
}

void setCodeBlock(QTextCursor& cursor, bool on) {
  forEachLine(cursor, [on](QTextCursor& line) {
    QTextBlockFormat bf = line.blockFormat();
    // This flag is what isCodeBlock and lineAttributes read; the background and unbroken lines
    // only show it.
    bf.setProperty(kCodeBlock, on);
    bf.setNonBreakableLines(on);
    if (on) {
      bf.setBackground(kCodeBackground);
    } else {
      bf.clearBackground();
    }
    line.setBlockFormat(bf);
  });
}

// An empty href takes the link away together with its color. Merging leaves the other character
// formats, such as bold, as they are.
void setLink(QTextCursor& cursor, const QString& href) {
  QTextCharFormat f;
  f.setAnchor(!href.isEmpty());
  f.setAnchorHref(href);
  f.setForeground(href.isEmpty() ? QBrush() : QBrush(kLinkColor));
  cursor.mergeCharFormat(f);
}

// Answers, like the three functions below, for the line at the cursor's position, however many
// lines the selection covers.
int headingOf(const QTextCursor& cursor) { return cursor.blockFormat().headingLevel(); }

ListKind listOf(const QTextCursor& cursor) { return listKindOf(cursor.block()); }

bool isBlockQuote(const QTextCursor& cursor) {
  return cursor.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

bool isCodeBlock(const QTextCursor& cursor) {
  return cursor.blockFormat().boolProperty(kCodeBlock);
}

}  // namespace zelvora::delta
