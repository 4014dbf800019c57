/*
 * Checks the conversion between notes stored as a JSON array of insert operations and the
 * QTextDocument shown in an editor. Most tests load a text into a document, sometimes edit it with
 * cursors, and compare the operations written back byte for byte. Character formats belong to the
 * inserted text, while line formats such as headings and lists belong to the line break that ends
 * the line. Formats and embedded objects the editor cannot show must survive the trip, and
 * unreadable input must leave an empty document.
 */
#include "platform/rich_text/delta_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "core/json.h"

namespace zelvora {
namespace {

// Uses a fresh document for each text, so nothing can leak from one case into the next. A failed
// load is reported without stopping, and the caller's comparison still runs.
std::string roundTrip(std::string_view text) {
  QTextDocument doc;
  EXPECT_TRUE(delta::loadDocument(text, doc)) << text;
  return delta::toText(doc);
}

// Stored texts as the editor writes them: each comes back byte for byte.
TEST(DeltaDocument, StoredTextsComeBackUnchanged) {
  // Comparing bytes also fixes how operations are split. Neighbouring plain text and plain line
  // breaks share one insert, as in "Ligne 1\n\nLigne 3\n\n\n", but a line break with attributes
  // stands alone, since they describe the whole line before it.
  const char* texts[] = {
      R"([{"insert":"\n"}])",
      R"([{"insert":"Acheter du tissu wax pour Mme Ekane\n"}])",
      R"([{"insert":"Gras","attributes":{"bold":true}},{"insert":" et "},)"
      R"({"insert":"italique","attributes":{"italic":true}},{"insert":", "},)"
      R"({"insert":"souligné","attributes":{"underline":true}},{"insert":" "},)"
      R"({"insert":"les trois","attributes":{"bold":true,"italic":true,"underline":true}},)"
      R"({"insert":" "},{"insert":"barré","attributes":{"strike":true}},{"insert":"\n"}])",
      R"([{"insert":"Titre"},{"insert":"\n","attributes":{"header":1}},{"insert":"Sous-titre"},)"
      R"({"insert":"\n","attributes":{"header":2}},{"insert":"Détail"},)"
      R"({"insert":"\n","attributes":{"header":3}},{"insert":"Texte\n"}])",
      R"([{"insert":"Pain"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Lait"},)"
      R"({"insert":"\n","attributes":{"list":"bullet"}}])",
      R"([{"insert":"Un"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"Un point un"},)"
      R"({"insert":"\n","attributes":{"indent":1,"list":"ordered"}},{"insert":"Deux"},)"
      R"({"insert":"\n","attributes":{"list":"ordered"}},{"insert":"Fin\n"}])",
      R"([{"insert":"Fait"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"A faire"},)"
      R"({"insert":"\n","attributes":{"list":"unchecked"}}])",
      R"([{"insert":"Voir "},{"insert":"le modèle","attributes":{"link":"https://example.org/a?b=1&c=2#d"}},)"
      R"({"insert":" demain\n"}])",
      R"([{"insert":"Ligne 1\n\nLigne 3\n\n\n"}])",
      R"([{"insert":"Привет 你好 مرحبا 👋🏾 "},{"insert":"été","attributes":{"bold":true}},)"
      R"({"insert":" 👨‍👩‍👧\n"}])",
      R"([{"insert":"Citation"},{"insert":"\n","attributes":{"blockquote":true}},)"
      R"({"insert":"int x = 1;"},{"insert":"\n","attributes":{"code-block":true}},)"
      R"({"insert":"appel "},{"insert":"x += 1","attributes":{"code":true}},{"insert":"\n"}])",
      R"([{"insert":"centre"},{"insert":"\n","attributes":{"align":"center"}},)"
      R"({"insert":"نص"},{"insert":"\n","attributes":{"align":"right","direction":"rtl"}}])",
  };
  for (const char* text : texts) EXPECT_EQ(roundTrip(text), text);
}

// Long lists (a checklist, a bullet list, a numbered list of a thousand
// lines) come back unchanged; the numbered one's lines show their numbers.
TEST(DeltaDocument, LongListsComeBackUnchanged) {
  for (const char* kind : {"unchecked", "bullet", "ordered"}) {
    SCOPED_TRACE(kind);
    Json operations = Json::array();
    for (int i = 0; i < 1000; ++i) {
      // A checklist mixes two values of the same attribute, so every third line is checked while
      // the others stay unchecked.
      const std::string list = std::string(kind) == "unchecked" && i % 3 == 0 ? "checked" : kind;
      Json line = {{"list", list}};
      if (i % 10 == 9) line["indent"] = 1;
      operations.push_back({{"insert", "Ligne " + std::to_string(i)}});
      operations.push_back({{"insert", "\n"}, {"attributes", line}});
    }
    const std::string text = operations.dump();
    QTextDocument doc;
    // Stops this test on failure, because the code below walks to the last blocks of the document.
    ASSERT_TRUE(delta::loadDocument(text, doc));
    EXPECT_EQ(delta::toText(doc), text);
    // The last line of the outer level, after 899 others (every tenth is indented).
    const QTextBlock line = doc.lastBlock().previous();
    ASSERT_NE(line.textList(), nullptr);
    if (std::string(kind) == "ordered") {
      EXPECT_EQ(line.textList()->itemText(line).toStdString(), "900.");
    }
  }
}

// A numbered list of 3,000 lines, a few of them indented, and a right-to-left
// one after it: every line shows its number, and no list Qt keeps holds more
// than 128 lines, since Qt's work for each line that joins a list grows with
// the lines already in it (the notes benchmark times 20,000 lines and more).
TEST(DeltaDocument, ALongNumberedListShowsItsNumbersFromShortLists) {
  Json operations = Json::array();
  for (int i = 0; i < 3000; ++i) {
    Json line = {{"list", "ordered"}};
    if (i % 1000 == 999) line["indent"] = 1;
    operations.push_back({{"insert", "Ligne " + std::to_string(i)}});
    operations.push_back({{"insert", "\n"}, {"attributes", line}});
  }
  // A heading between the two lists ends the first one, so the right-to-left list has to start
  // again at 1.
  operations.push_back({{"insert", "entre"}});
  operations.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  for (int i = 0; i < 300; ++i) {
    operations.push_back({{"insert", "سطر " + std::to_string(i)}});
    operations.push_back(
        {{"insert", "\n"}, {"attributes", {{"direction", "rtl"}, {"list", "ordered"}}}});
  }
  QTextDocument doc;
  ASSERT_TRUE(delta::toDocument(operations, doc));
  int number = 0;
  int largest = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextList* list = b.textList();
    // A block outside a list restarts the expected count, as the heading does here.
    if (list == nullptr) {
      number = 0;
      continue;
    }
    largest = std::max(largest, list->count());
    // An indent attribute of 1 gives a Qt list indent of 2, since the outer level already has 1.
    // Indented lines leave the outer counter untouched.
    std::string shown = list->format().indent() == 2 ? "1." : std::to_string(++number) + ".";
    if (b.blockFormat().layoutDirection() == Qt::RightToLeft) {
      // In right-to-left lines the dot comes before the digits, so "12." becomes ".12".
      shown = "." + shown.substr(0, shown.size() - 1);
    }
    EXPECT_EQ(list->itemText(b).toStdString(), shown) << b.text().toStdString();
  }
  // Ends at 300 because the heading reset the count; without the reset it would include the outer
  // lines of the first list.
  EXPECT_EQ(number, 300);
  // With the numbers checked above, this shows that a long list is split into several Qt lists and
  // that numbering continues from one to the next.
  EXPECT_LE(largest, 128);
  const std::string back = delta::toOperations(doc).dump();
  const std::string sent = operations.dump();
  // Finds the first difference so that a failure prints 300 characters from there instead of two
  // texts of several thousand operations.
  const auto differs = std::mismatch(back.begin(), back.end(), sent.begin(), sent.end());
  EXPECT_EQ(back.size(), sent.size());
  // Reaching the end of the written text only proves that it is a beginning of the sent one; the
  // size check before it completes the comparison.
  EXPECT_TRUE(differs.first == back.end())
      << std::string(differs.first, back.end()).substr(0, 300) << "\ninstead of\n"
      << std::string(differs.second, sent.end()).substr(0, 300);
}

// Formats and objects the editor has no button for are kept as written.
TEST(DeltaDocument, UnknownFormatsAndEmbedsAreKept) {
  // Attributes must also keep the order they were written in: "x-custom" stands before "header" in
  // one text and "bold" before "color" in another, so neither sorting nor putting known formats
  // first would fit a byte comparison in general. The two equal images in a row must stay two
  // operations and not be merged like text.
  const char* texts[] = {
      R"([{"insert":"rouge","attributes":{"color":"#e53935","font":"serif","size":"large"}},)"
      R"({"insert":" x"},{"insert":"2","attributes":{"script":"super"}},{"insert":"\n"}])",
      R"([{"insert":"Photo: "},{"insert":{"image":"https://example.org/p.png"}},)"
      R"({"insert":{"image":"https://example.org/p.png"}},{"insert":"\n"}])",
      R"([{"insert":"ligne"},{"insert":"\n","attributes":{"x-custom":{"a":[1,2]},"header":1}}])",
      R"([{"insert":"a","attributes":{"bold":true,"color":"#112233"}},)"
      R"({"insert":{"formula":"e=mc^2"},"attributes":{"bold":true,"color":"#112233"}},{"insert":"\n"}])",
  };
  for (const char* text : texts) EXPECT_EQ(roundTrip(text), text);
}

// Operations that are not merged, or a text without its last line break,
// read in and come out in the merged form.
TEST(DeltaDocument, OtherWritingsComeOutMerged) {
  // Covers split inserts, a missing last line break, no operations at all, and empty or null
  // attributes, which count as no attributes. An empty array becomes a single empty line, because
  // a document has at least one block.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"([{"insert":"ab"},{"insert":"cd\n"}])", R"([{"insert":"abcd\n"}])"},
      {R"([{"insert":"sans fin"}])", R"([{"insert":"sans fin\n"}])"},
      {R"([])", R"([{"insert":"\n"}])"},
      {R"([{"insert":"a","attributes":{}},{"insert":"\n","attributes":null}])",
       R"([{"insert":"a\n"}])"},
      {R"([{"insert":"x","attributes":{"bold":true}},{"insert":"y","attributes":{"bold":true}},)"
       R"({"insert":"\n"}])",
       R"([{"insert":"xy","attributes":{"bold":true}},{"insert":"\n"}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

TEST(DeltaDocument, UnreadableTextsGiveNothing) {
  // Valid JSON is not enough: the top level must be an array, each element an object with an
  // insert that is text or an embed, and attributes must be an object. A retain beside an insert
  // or a delete is refused, as is a whole array wrapped in a JSON string.
  const char* texts[] = {
      "",
      "Note",
      "{}",
      R"("[{\"insert\":\"a\n\"}]")",
      "[1]",
      R"([{"text":"a\n"}])",
      R"([{"insert":5}])",
      R"([{"insert":"a\n","attributes":[1]}])",
      R"([{"insert":"a\n","retain":1}])",
      R"([{"delete":1}])",
      R"([{"insert":"a\n"})",
  };
  for (const char* text : texts) {
    QTextDocument doc;
    // Puts text in beforehand so the test can see that a failed load empties the document. A
    // caller must not load into a document whose content it still needs after a failure.
    doc.setPlainText(QStringLiteral("avant"));
    EXPECT_FALSE(delta::readOperations(text)) << text;
    EXPECT_FALSE(delta::loadDocument(text, doc)) << text;
    EXPECT_TRUE(doc.isEmpty()) << text;
    // The plain text of an unreadable note is empty too, without a separate sign of failure, so it
    // looks the same as that of an empty note.
    EXPECT_EQ(delta::plainText(text), "") << text;
  }
}

TEST(DeltaDocument, PlainTextIsWhatAReaderSees) {
  // The final line break is dropped, so an empty note gives no text, while breaks between lines
  // stay. An embed adds nothing, even when its value contains the word "insert", as "insert.png"
  // does.
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {R"([{"insert":"\n"}])", ""},
      {R"([{"insert":"Bonjour "},{"insert":"Awa","attributes":{"bold":true}},{"insert":"\n"}])",
       "Bonjour Awa"},
      {R"([{"insert":"Pain"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Lait"},)"
       R"({"insert":"\n","attributes":{"list":"bullet"}}])",
       "Pain\nLait"},
      {R"([{"insert":"Photo "},{"insert":{"image":"insert.png"}},{"insert":"été 👋\n"}])",
       "Photo été 👋"},
  };
  for (const auto& c : cases) EXPECT_EQ(delta::plainText(c.text), c.plain) << c.text;
}

TEST(DeltaDocument, DocumentShowsTheFormats) {
  QTextDocument doc;
  ASSERT_TRUE(delta::loadDocument(
      R"([{"insert":"Titre"},{"insert":"\n","attributes":{"header":1}},)"
      R"({"insert":"gras","attributes":{"bold":true}},{"insert":" "},)"
      R"({"insert":"lien","attributes":{"link":"https://example.org"}},{"insert":"\n"},)"
      R"({"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
      R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])",
      doc));
  // The line break that ends the last line makes no extra empty block, so the document ends with
  // "b".
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("Titre\ngras lien\na\nb"));
  const QTextBlock title = doc.begin();
  EXPECT_EQ(title.blockFormat().headingLevel(), 1);
  // The heading has to look larger as well as carry its level, which the block format alone would
  // not do.
  EXPECT_GT(title.begin().fragment().charFormat().intProperty(QTextFormat::FontSizeAdjustment), 0);
  const QTextBlock body = title.next();
  auto it = body.begin();
  EXPECT_EQ(it.fragment().text(), QStringLiteral("gras"));
  EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
  // The second fragment is the unformatted space between the two words, so two steps lead from the
  // bold word to the link.
  ++it;
  ++it;
  EXPECT_EQ(it.fragment().charFormat().anchorHref(), QStringLiteral("https://example.org"));
  // The two ordered lines stand in one list, numbered 1 and 2.
  const QTextBlock a = body.next();
  ASSERT_NE(a.textList(), nullptr);
  EXPECT_EQ(a.textList(), a.next().textList());
  // Qt counts items from 0, so the second line has number 1.
  EXPECT_EQ(a.textList()->itemNumber(a.next()), 1);
  // Loading must not look like an edit: the document starts out unmodified, and undo cannot take
  // the user back to before the note was loaded.
  EXPECT_FALSE(doc.isModified());
  EXPECT_FALSE(doc.isUndoAvailable());
}

// What the user does in the editor comes out in the operations, and what
// the editor cannot show stays.
TEST(DeltaDocument, EditsComeOutWithTheUnknownFormatsKept) {
  QTextDocument doc;
  ASSERT_TRUE(delta::loadDocument(
      R"([{"insert":"rouge","attributes":{"color":"#e53935"}},{"insert":" fin"},)"
      R"({"insert":"\n","attributes":{"x-custom":7}}])",
      doc));
  QTextCursor c(&doc);
  // Typing at the end of the red word continues it.
  c.setPosition(5);
  // Position 5 is right behind "rouge", and inserted text takes the format of the character before
  // it, including the colour the editor only carries along.
  c.insertText(QStringLiteral("!"));
  // The red word becomes bold as well.
  c.setPosition(0);
  c.setPosition(6, QTextCursor::KeepAnchor);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // Merging changes the weight and leaves other properties in place. Setting the format outright
  // would drop the colour kept with the text.
  c.mergeCharFormat(bold);
  // A second line, a heading.
  c.movePosition(QTextCursor::End);
  // The new block copies the format of the current one, so the second line also gets "x-custom" in
  // the expected text. The word typed there follows the plain " fin" and therefore comes out
  // without attributes.
  c.insertBlock();
  c.insertText(QStringLiteral("Suite"));
  // Adds the header to the attributes the line already has. Whatever look the heading gives its
  // text must not come out as character attributes.
  delta::setHeading(c, 2);
  EXPECT_EQ(delta::toText(doc),
            R"([{"insert":"rouge!","attributes":{"color":"#e53935","bold":true}},)"
            R"({"insert":" fin"},{"insert":"\n","attributes":{"x-custom":7}},)"
            R"({"insert":"Suite"},{"insert":"\n","attributes":{"x-custom":7,"header":2}}])");
}

TEST(DeltaDocument, ToolbarLineFormatsComeOutAsAttributes) {
  QTextDocument doc;
  ASSERT_TRUE(delta::loadDocument(R"([{"insert":"un\ndeux\ntrois\n"}])", doc));
  QTextCursor all(&doc);
  // This cursor keeps its selection over the whole document and is used again after the edits to
  // the middle line.
  all.select(QTextCursor::Document);

  delta::setList(all, delta::ListKind::ordered);
  EXPECT_EQ(delta::toText(doc),
            R"([{"insert":"un"},{"insert":"\n","attributes":{"list":"ordered"}},)"
            R"({"insert":"deux"},{"insert":"\n","attributes":{"list":"ordered"}},)"
            R"({"insert":"trois"},{"insert":"\n","attributes":{"list":"ordered"}}])");
  EXPECT_EQ(delta::listOf(all), delta::ListKind::ordered);

  // The middle line becomes a checklist item, then plain text again.
  QTextCursor middle(doc.findBlockByNumber(1));
  delta::setList(middle, delta::ListKind::unchecked);
  EXPECT_EQ(delta::listOf(middle), delta::ListKind::unchecked);
  // Taking the middle line out must leave its neighbours in their lists, as the expected text
  // below shows.
  delta::setList(middle, delta::ListKind::none);
  delta::setBlockQuote(middle, true);
  EXPECT_EQ(delta::toText(doc),
            R"([{"insert":"un"},{"insert":"\n","attributes":{"list":"ordered"}},)"
            R"({"insert":"deux"},{"insert":"\n","attributes":{"blockquote":true}},)"
            R"({"insert":"trois"},{"insert":"\n","attributes":{"list":"ordered"}}])");

  // Clears the formats of the steps before, so that the next comparison shows just the code block
  // and the link.
  delta::setList(all, delta::ListKind::none);
  delta::setBlockQuote(all, false);
  QTextCursor last(doc.lastBlock());
  delta::setCodeBlock(last, true);
  QTextCursor word(&doc);
  word.setPosition(0);
  // Positions 0 to 2 cover the word "un" without its line break, so the link lands on the text
  // alone.
  word.setPosition(2, QTextCursor::KeepAnchor);
  delta::setLink(word, QStringLiteral("https://example.org"));
  // The break after "un" is plain and therefore joins the following text in one insert, up to the
  // last break, which stands apart because of its code-block attribute.
  EXPECT_EQ(delta::toText(doc),
            R"([{"insert":"un","attributes":{"link":"https://example.org"}},)"
            R"({"insert":"\ndeux\ntrois"},{"insert":"\n","attributes":{"code-block":true}}])");
  // An empty address removes the link. With the code block gone as well, the note must return to
  // exactly the text it was loaded from.
  delta::setLink(word, QString());
  delta::setCodeBlock(last, false);
  EXPECT_EQ(delta::toText(doc), R"([{"insert":"un\ndeux\ntrois\n"}])");
}

TEST(DeltaDocument, ClearedDocumentIsTheEmptyNote) {
  QTextDocument doc;
  ASSERT_TRUE(delta::loadDocument(R"([{"insert":"Titre"},{"insert":"\n","attributes":{"header":1}}])",
                                  doc));
  // Clearing must take the line format away with the text. If the heading stayed on the remaining
  // block, the result would differ from the empty note.
  doc.clear();
  EXPECT_EQ(delta::toText(doc), delta::kEmptyDocument);
}

}  // namespace
}  // namespace zelvora
