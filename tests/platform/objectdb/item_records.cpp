/*
 * Turns Item and Part test records into stored bytes and back, and builds the schemas that
 * describe them. A record type is a list of Field values; generic loops run that list to estimate
 * a size, write or read a record. A field's position in the list is both its property id and its
 * index into the offsets table, so schema and codec must come from the same list. Item nests Part
 * through Part's own codec and the table found under "Part". Two flags on Item make its codec
 * throw or report too small a size.
 */
#include "item_records.h"

#include <algorithm>
#include <functional>

namespace zelvora::objectdb::test {

namespace {

// Compares what the pointers hold, not the pointers: two nulls are equal, and null differs from an
// empty object.
template <class T>
bool samePtr(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool sameParts(const std::shared_ptr<std::vector<std::shared_ptr<Part>>>& a,
               const std::shared_ptr<std::vector<std::shared_ptr<Part>>>& b) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    if (!samePtr((*a)[i], (*b)[i])) return false;
  }
  return true;
}

// A UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair takes 4 for two units), so three
// per unit cover the text, plus a fixed 3. "Étiquette 😀" has 12 units and is estimated at 39,
// while its UTF-8 form has 15 bytes. Null costs 0, an empty text 3.
std::int64_t textEstimate(const std::optional<std::string>& s) {
  return s ? 3 + 3 * std::int64_t(utf8::utf16Length(*s)) : 0;
}

// Costs 3, then 3 per element and 3 per UTF-16 unit: {"a", "", "ç"} gives 3 + 9 + 6 = 18. A null
// list costs 0, an empty one 3.
std::int64_t listEstimate(const std::shared_ptr<std::vector<std::string>>& l) {
  if (!l) return 0;
  std::int64_t n = 3 + 3 * std::int64_t(l->size());
  for (const auto& s : *l) n += 3 * std::int64_t(utf8::utf16Length(s));
  return n;
}

std::optional<DateTime> toDate(std::optional<std::int64_t> us) {
  if (!us) return std::nullopt;
  return DateTime::fromMicrosecondsSinceEpoch(*us);
}

// The number needs nothing beyond its slot, so the estimate is 0. The lambdas hold the member
// pointer by value and can outlive this call.
template <class R, class M>
Field<R> longField(std::string name, M R::*m) {
  return {name,
          StoredType::Long,
          "",
          [](const R&, const EmbeddedOffsets&) { return 0; },
          [m](const R& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
            w.writeLong(s, r.*m);
          },
          [m](R& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            r.*m = rd.readLong(s);
          },
          [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            return std::any(rd.readLong(s));
          }};
}

// enumNames is kept as a pointer, not copied, so the vector must live as long as the field. Null
// means that any text is accepted.
template <class R, class M>
Field<R> textField(std::string name, M R::*m, const std::vector<std::string>* enumNames = nullptr) {
  return {name,
          StoredType::String,
          "",
          [m](const R& r, const EmbeddedOffsets&) { return textEstimate(r.*m); },
          [m](const R& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
            w.writeString(s, r.*m);
          },
          [m, enumNames](R& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            auto v = rd.readString(s);
            // An enumeration: a name that is none of the constants reads as null.
            if (v && enumNames &&
                std::find(enumNames->begin(), enumNames->end(), *v) == enumNames->end()) {
              // With kStatusNames, "OPEN" passes and "PENDING" becomes null in the record.
              v.reset();
            }
            r.*m = v;
          },
          [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            // Reading a single property skips the enumeration check and returns the stored text.
            return std::any(rd.readString(s));
          }};
}

template <class R>
Field<R> textListField(std::string name, std::shared_ptr<std::vector<std::string>> R::*m) {
  return {name,
          StoredType::StringList,
          "",
          [m](const R& r, const EmbeddedOffsets&) { return listEstimate(r.*m); },
          [m](const R& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
            w.writeStringList(s, r.*m);
          },
          [m](R& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            auto v = rd.readStringList(s);
            // Null and empty stay apart: a null list becomes a null pointer, an empty one a
            // pointer to an empty vector.
            r.*m = v ? std::make_shared<std::vector<std::string>>(std::move(*v)) : nullptr;
          },
          [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            return std::any(rd.readStringList(s));
          }};
}

template <class R>
Field<R> dateField(std::string name, std::optional<DateTime> R::*m) {
  return {name,
          StoredType::DateTime,
          "",
          [](const R&, const EmbeddedOffsets&) { return 0; },
          [m](const R& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
            w.writeDateTime(s, r.*m);
          },
          [m](R& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            r.*m = toDate(rd.readDateTime(s));
          },
          [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            // Converted here too, so the any holds an optional DateTime and not raw microseconds.
            return std::any(toDate(rd.readDateTime(s)));
          }};
}

// A derived property: its value is computed from the record at each write. read does nothing
// because the record has no member for it, while readOne still gives access to the stored number.
template <class R>
Field<R> hashField(std::function<std::int64_t(const R&)> hash) {
  return {"hashCode",
          StoredType::Long,
          "",
          [](const R&, const EmbeddedOffsets&) { return 0; },
          [hash](const R& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
            w.writeLong(s, hash(r));
          },
          [](R&, const RecordReader&, std::uint32_t, const EmbeddedOffsets&) {},
          [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
            return std::any(rd.readLongRaw(s));
          }};
}

// The offsets table gives the fixed part, and the fields add what they need beyond their slots.
// For Part{"roue", 4, null} the name adds 3 + 3 * 4 = 15 and the other fields 0, so the result is
// the static size plus 15.
template <class R>
std::int64_t estimateWith(const std::vector<Field<R>>& fields, const R& r, const OffsetsTable& o,
                          const EmbeddedOffsets& e) {
  std::int64_t n = o.staticSize();
  for (const auto& f : fields) n += f.estimate(r, e);
  return n;
}

// Field i goes to o[i], so the table must follow the order of this same list; otherwise a value
// lands in another field's slot.
template <class R>
void serializeWith(const std::vector<Field<R>>& fields, const R& r, RecordWriter& w,
                   const OffsetsTable& o, const EmbeddedOffsets& e) {
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].write(r, w, o[i], e);
}

// Starts from a default R, so members whose field is not in the list keep their default, as
// happens with a reduced schema. An Item's id is not filled here.
template <class R>
R deserializeWith(const std::vector<Field<R>>& fields, const RecordReader& rd,
                  const OffsetsTable& o, const EmbeddedOffsets& e) {
  R r;
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].read(r, rd, o[i], e);
  return r;
}

std::vector<PropertySchema> propertiesOf(const auto& fields) {
  std::vector<PropertySchema> props;
  for (const auto& f : fields) {
    PropertySchema p{f.name, f.type};
    p.target = f.target;
    // Chosen by the field's name alone, whatever the record type.
    if (f.name == "status") p.enumValues = kStatusNames;
    props.push_back(std::move(p));
  }
  return props;
}

// One list, built at the first call and shared by Part's schema and codec functions, so positions
// agree between them and the lambdas are not rebuilt for each record.
const std::vector<Field<Part>>& partFieldList() {
  static const std::vector<Field<Part>> fields = partFields();
  return fields;
}

}  // namespace

bool operator==(const Part& a, const Part& b) {
  return a.name == b.name && a.qty == b.qty && samePtr(a.notes, b.notes);
}

// failOnWrite and underestimate are left out: they are not stored, so a copy read back would
// otherwise differ.
bool operator==(const Item& a, const Item& b) {
  auto sameDate = [](const std::optional<DateTime>& x, const std::optional<DateTime>& y) {
    if (!x || !y) return !x && !y;
    return x->microsecondsSinceEpoch() == y->microsecondsSinceEpoch();
  };
  auto sameDouble = [](const std::optional<double>& x, const std::optional<double>& y) {
    if (!x || !y) return !x && !y;
    // NaN differs from itself, so an item with such a price is not equal to its own copy; 0.0 and
    // -0.0 are equal.
    return *x == *y;
  };
  return a.id == b.id && a.active == b.active && a.code == b.code &&
         sameDate(a.createAt, b.createAt) && sameDate(a.deleteAt, b.deleteAt) &&
         a.label == b.label && samePtr(a.part, b.part) && sameParts(a.parts, b.parts) &&
         sameDouble(a.price, b.price) && a.status == b.status && a.structureId == b.structureId &&
         samePtr(a.tags, b.tags) && sameDate(a.updateAt, b.updateAt) && samePtr(a.values, b.values);
}

// The fields stand in name order, which is the property order of the schema. The hash is the byte
// length of the name, 4 for "roue", or 7 when the name is null.
std::vector<Field<Part>> partFields() {
  return {
      hashField<Part>([](const Part& p) { return std::int64_t(p.name ? p.name->size() : 7); }),
      textField("name", &Part::name),
      textListField("notes", &Part::notes),
      longField("qty", &Part::qty),
  };
}

std::int64_t partEstimate(const Part& p, const OffsetsTable& o, const EmbeddedOffsets& e) {
  return estimateWith(partFieldList(), p, o, e);
}

void partSerialize(const Part& p, RecordWriter& w, const OffsetsTable& o,
                   const EmbeddedOffsets& e) {
  serializeWith(partFieldList(), p, w, o, e);
}

// The first argument is ignored: Part has no id member, and Item's fields pass 0.
Part partDeserialize(std::int64_t, const RecordReader& r, const OffsetsTable& o,
                     const EmbeddedOffsets& e) {
  return deserializeWith(partFieldList(), r, o, e);
}

EmbeddedSchema partSchema() {
  EmbeddedSchema s{"Part", 0, propertiesOf(partFieldList())};
  s.withCodec(EmbeddedCodec<Part>{
      partEstimate, partSerialize, partDeserialize,
      [](const RecordReader& r, int id, std::uint32_t slot, const EmbeddedOffsets& e) {
        // Both bounds are needed: -1 cast to size_t would index far outside the list.
        if (id < 0 || id >= int(partFieldList().size())) throw unknownPropertyError(id);
        return partFieldList()[std::size_t(id)].readOne(r, slot, e);
      }});
  return s;
}

// Fields must be pushed in name order, since opening a database refuses a schema with unsorted
// properties. Inserting one shifts the positions of those after it, in the schema and the codec
// alike.
std::vector<Field<Item>> itemFields() {
  std::vector<Field<Item>> f;
  f.push_back({"active", StoredType::Bool, "",
               [](const Item&, const EmbeddedOffsets&) { return 0; },
               [](const Item& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
                 w.writeBool(s, r.active);
               },
               [](Item& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 r.active = rd.readBool(s);
               },
               [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 return std::any(rd.readBool(s));
               }});
  f.push_back(textField("code", &Item::code));
  f.push_back(dateField("createAt", &Item::createAt));
  f.push_back(dateField("deleteAt", &Item::deleteAt));
  // The mask keeps the low 31 bits, so the number lies between 0 and 2147483647. A null label
  // hashes like an empty one.
  f.push_back(hashField<Item>([](const Item& r) {
    return std::int64_t(std::hash<std::string>()(r.label.value_or("")) & 0x7FFFFFFF);
  }));
  f.push_back(textField("label", &Item::label));
  f.push_back({"part", StoredType::Object, "Part",
               [](const Item& r, const EmbeddedOffsets& e) -> std::int64_t {
                 // The nested estimate already includes Part's static size, taken from Part's own
                 // table.
                 return r.part ? 3 + partEstimate(*r.part, e["Part"], e) : 0;
               },
               [](const Item& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets& e) {
                 const OffsetsTable& o = e["Part"];
                 w.writeObject(s, r.part, o, [&](const Part& p, RecordWriter& nw) {
                   partSerialize(p, nw, o, e);
                 });
               },
               [](Item& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets& e) {
                 auto nested = rd.readObject(s);
                 r.part = nested ? std::make_shared<Part>(partDeserialize(0, *nested, e["Part"], e))
                                 : nullptr;
               },
               [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets& e) {
                 auto nested = rd.readObject(s);
                 // A null part gives an any without a value, whereas for a null text or number the
                 // any holds an empty optional.
                 return nested ? std::any(partDeserialize(0, *nested, e["Part"], e)) : std::any();
               }});
  f.push_back({"parts", StoredType::ObjectList, "Part",
               [](const Item& r, const EmbeddedOffsets& e) -> std::int64_t {
                 if (!r.parts) return 0;
                 // An element costs 3, plus its full estimate when it is not null.
                 std::int64_t n = 3 + 3 * std::int64_t(r.parts->size());
                 for (const auto& p : *r.parts) {
                   if (p) n += partEstimate(*p, e["Part"], e);
                 }
                 return n;
               },
               [](const Item& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets& e) {
                 const OffsetsTable& o = e["Part"];
                 w.writeObjectList(s, r.parts, o, [&](const Part& p, RecordWriter& nw) {
                   partSerialize(p, nw, o, e);
                 });
               },
               [](Item& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets& e) {
                 auto list = rd.readObjectList(s);
                 if (!list) {
                   r.parts = nullptr;
                   return;
                 }
                 // Created before the loop, so an empty stored list stays an empty vector and
                 // differs from null.
                 r.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>();
                 list->forEach([&](std::size_t, const std::optional<RecordReader>& el) {
                   // A null element reads as a new empty Part at its position.
                   r.parts->push_back(
                       std::make_shared<Part>(el ? partDeserialize(0, *el, e["Part"], e) : Part{}));
                 });
               },
               [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 auto list = rd.readObjectList(s);
                 // Gives the length as std::int64_t, not the parts: -1 stands for a null list and
                 // 0 for an empty one.
                 return std::any(list ? std::int64_t(list->size()) : -1);
               }});
  f.push_back({"price", StoredType::Double, "",
               [](const Item&, const EmbeddedOffsets&) { return 0; },
               [](const Item& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
                 w.writeDouble(s, r.price);
               },
               [](Item& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 r.price = rd.readDouble(s);
               },
               [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 return std::any(rd.readDouble(s));
               }});
  f.push_back(textField("status", &Item::status, &kStatusNames));
  f.push_back(longField("structureId", &Item::structureId));
  f.push_back(textListField("tags", &Item::tags));
  f.push_back(dateField("updateAt", &Item::updateAt));
  f.push_back({"values", StoredType::LongList, "",
               [](const Item& r, const EmbeddedOffsets&) -> std::int64_t {
                 // Three values give 3 + 8 * 3 = 27.
                 return r.values ? 3 + 8 * std::int64_t(r.values->size()) : 0;
               },
               [](const Item& r, RecordWriter& w, std::uint32_t s, const EmbeddedOffsets&) {
                 w.writeLongList(s, r.values);
               },
               [](Item& r, const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 auto v = rd.readLongList(s);
                 r.values =
                     v ? std::make_shared<std::vector<std::int64_t>>(std::move(*v)) : nullptr;
               },
               [](const RecordReader& rd, std::uint32_t s, const EmbeddedOffsets&) {
                 return std::any(rd.readLongList(s));
               }});
  return f;
}

// Reduces itemFields to options.only and keeps the order, so ids are positions in the reduced
// list. The codec lambdas share that list through a shared_ptr, which keeps it alive after this
// function returns.
CollectionSchema itemSchema(const ItemSchemaOptions& options) {
  auto fields = std::make_shared<std::vector<Field<Item>>>();
  for (auto& f : itemFields()) {
    // An empty only keeps the 14 fields; a name that matches no field is ignored without an error.
    if (options.only.empty() ||
        std::find(options.only.begin(), options.only.end(), f.name) != options.only.end()) {
      fields->push_back(std::move(f));
    }
  }
  CollectionSchema s;
  s.name = options.collection;
  s.properties = propertiesOf(*fields);
  s.indexes = options.indexes;
  s.embeddedSchemas = {partSchema()};
  // The last three functions give the id to store under (kAutoIncrement when the item has none),
  // an empty list of links, and write the given id back into the caller's item.
  s.withCodec(CollectionCodec<Item>{
      [fields](const Item& r, const OffsetsTable& o, const EmbeddedOffsets& e) {
        const std::int64_t n = estimateWith(*fields, r, o, e);
        // The static size leaves no room for texts and lists, so a long label overruns it.
        return r.underestimate ? std::int64_t(o.staticSize()) : n;
      },
      [fields](const Item& r, RecordWriter& w, const OffsetsTable& o, const EmbeddedOffsets& e) {
        if (r.failOnWrite) throw std::runtime_error("codec failure");
        serializeWith(*fields, r, w, o, e);
      },
      [fields](std::int64_t id, const RecordReader& rd, const OffsetsTable& o,
               const EmbeddedOffsets& e) {
        Item r = deserializeWith(*fields, rd, o, e);
        // The id is not among the fields; it is handed in separately and set after they are read.
        r.id = id;
        return r;
      },
      [fields](const RecordReader& rd, int id, std::uint32_t slot, const EmbeddedOffsets& e) {
        if (id < 0 || id >= int(fields->size())) throw unknownPropertyError(id);
        return (*fields)[std::size_t(id)].readOne(rd, slot, e);
      },
      [](const Item& r) { return r.id.value_or(kAutoIncrement); },
      [](const Item&) { return std::vector<Link>{}; },
      [](const CollectionCore&, std::int64_t id, Item& r) { r.id = id; },
  });
  return s;
}

Item makeItem(std::int64_t id, std::int64_t structureId, std::string label) {
  Item it;
  // kAutoIncrement becomes a null id, which the codec turns back into kAutoIncrement when the item
  // is put.
  if (id != kAutoIncrement) it.id = id;
  it.structureId = structureId;
  it.label = std::move(label);
  return it;
}

}  // namespace zelvora::objectdb::test
