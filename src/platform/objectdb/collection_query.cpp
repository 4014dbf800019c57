// The query engine of CollectionCore: conditions are evaluated on the stored
// bytes, reading only the slots they need, before any record is built.

#include <lmdb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/objectdb/collection_core.h"
#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/transaction.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {

namespace {

// Marked [[noreturn]], so callers can use the looked-up pointer straight after their null check
// without a return of their own.
[[noreturn]] void unknownProperty(const std::string& name) {
  throw ObjectDbError("Unknown property \"" + name + "\"");
}

[[noreturn]] void wrongValue(const PropertyLayout& p) {
  throw ObjectDbError("A value of the wrong type for property \"" + p.name + "\" (" +
                      std::string(storedTypeName(p.type)) + ")");
}

// The types whose value fits one Scalar. Value conditions, sort keys and readFields all refuse
// other types through this test.
bool isScalarType(StoredType t) {
  return t == StoredType::Bool || t == StoredType::Long || t == StoredType::DateTime ||
         t == StoredType::Double || t == StoredType::String;
}

// Orders Scalars of one kind; null first. Texts compare byte for byte.
int compare(const Scalar& a, const Scalar& b) {
  const bool an = a.kind == Scalar::Kind::Null, bn = b.kind == Scalar::Kind::Null;
  // Two nulls count as equal, so an equality with a null value finds the null doubles and texts,
  // and an ascending sort puts those first.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  // Only a's kind is looked at from here on, so both sides must come from the same property. An
  // Int against a Double would compare fields that were never set.
  switch (a.kind) {
    case Scalar::Kind::Int:
      return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    case Scalar::Kind::Double:
      // Neither side is NaN here, since a NaN double has already become a Null Scalar; otherwise
      // it would compare equal to every number.
      return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    case Scalar::Kind::Text: {
      const int c = a.s.compare(b.s);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
      return 0;
  }
}

// The stored value, texts folded into scratch when the condition ignores case.
Scalar valueFor(const Cond& c, const RecordReader& r, std::string& scratch) {
  // The text returned views either the stored bytes or scratch, so it holds only until scratch is
  // used for the next value. matches finishes each comparison before it reads another property.
  Scalar v = readScalar(r, *c.prop);
  if (v.kind == Scalar::Kind::Text) {
    if (!c.caseSensitive) {
      scratch.clear();
      utf8::appendFolded(v.s, scratch);
      v.s = scratch;
    } else if (!utf8::isValid(v.s)) {
      // The throw ends the evaluation of this object. Callers run matches inside decodes, so the
      // object is left out and the query goes on.
      throw FormatError("Malformed UTF-8 in a stored text");
    }
  }
  return v;
}

// An included double bound is widened by epsilon and an excluded one is narrowed by it. With low
// 1.0 and epsilon 0.01, including takes 0.995, while excluding needs more than 1.01. If either
// side is null, the plain ordering decides instead.
bool lowOk(const Cond& c, const Scalar& v) {
  if (!c.hasLow) return true;
  if (v.kind == Scalar::Kind::Double && c.low.kind == Scalar::Kind::Double) {
    return c.includeLow ? v.d >= c.low.d - c.epsilon : v.d > c.low.d + c.epsilon;
  }
  const int k = compare(v, c.low);
  return c.includeLow ? k >= 0 : k > 0;
}

// The mirror of lowOk. A null double or text orders before a bound that has a value, so a range
// with only an upper bound takes such nulls in; a null included upper bound lets nothing but nulls
// through.
bool highOk(const Cond& c, const Scalar& v) {
  if (!c.hasHigh) return true;
  if (v.kind == Scalar::Kind::Double && c.high.kind == Scalar::Kind::Double) {
    return c.includeHigh ? v.d <= c.high.d + c.epsilon : v.d < c.high.d - c.epsilon;
  }
  const int k = compare(v, c.high);
  return c.includeHigh ? k <= 0 : k < 0;
}

}  // namespace

// Turns a query value into the same form readScalar gives a stored one, so the two compare
// directly. A value of another type throws, except that a double property also takes an integer.
Scalar scalarOf(const PropertyLayout& p, const QueryValue& value, bool caseSensitive,
                std::shared_ptr<const std::string>& text) {
  Scalar s;
  const auto& v = value.variant();
  switch (p.type) {
    case StoredType::Bool:
      s.kind = Scalar::Kind::Int;
      if (value.isNull()) {
        s.i = 0;
      } else if (auto b = std::get_if<bool>(&v)) {
        // The codes of the stored byte: 0 null, 1 false, 2 true. Ranges and sorts therefore order
        // null before false before true.
        s.i = *b ? 2 : 1;
      } else {
        wrongValue(p);
      }
      return s;
    case StoredType::Long:
    case StoredType::DateTime:
      s.kind = Scalar::Kind::Int;
      if (value.isNull()) {
        s.i = kNullLong;
      } else if (auto i = std::get_if<std::int64_t>(&v)) {
        s.i = *i;
      } else {
        wrongValue(p);
      }
      return s;
    case StoredType::Double:
      // The Scalar is still Null at this point, and that is how a null double is expressed; there
      // is no marker value as for longs.
      if (value.isNull()) return s;
      s.kind = Scalar::Kind::Double;
      if (auto d = std::get_if<double>(&v)) {
        s.d = *d;
      } else if (auto i = std::get_if<std::int64_t>(&v)) {
        s.d = double(*i);
      } else {
        wrongValue(p);
      }
      // A NaN in the query means null, just as a stored NaN does.
      if (std::isnan(s.d)) s.kind = Scalar::Kind::Null;
      return s;
    case StoredType::String:
      if (value.isNull()) return s;
      if (auto t = std::get_if<std::string>(&v)) {
        // Folding the query text here, once, leaves only the stored text to fold per object. The
        // Scalar views the heap string, so the text pointer has to live as long as the Scalar
        // does.
        text = std::make_shared<const std::string>(caseSensitive ? *t : utf8::folded(*t));
        s.kind = Scalar::Kind::Text;
        s.s = *text;
        return s;
      }
      wrongValue(p);
    default:
      wrongValue(p);
  }
}

// Works recursively: groups keep only their children and leave prop null, which later steps rely
// on to tell a group from a condition on a property. Errors in a filter surface here, before any
// object is read.
Cond compileFilter(const CollectionCore& core, const Filter& f) {
  Cond c;
  c.op = f.op();
  if (c.op == Filter::Op::And || c.op == Filter::Op::Or || c.op == Filter::Op::Not) {
    c.children.reserve(f.children().size());
    for (const Filter& child : f.children()) c.children.push_back(compileFilter(core, child));
    return c;
  }
  c.prop = core.property(f.property());
  if (!c.prop) unknownProperty(f.property());
  c.caseSensitive = f.caseSensitive();
  c.epsilon = f.epsilon();
  // Null tests leave before the type check below, so they also work on properties that have no
  // single value.
  if (c.op == Filter::Op::IsNull || c.op == Filter::Op::IsNotNull) return c;
  if (!isScalarType(c.prop->type)) {
    throw ObjectDbError("Property \"" + c.prop->name + "\" of type " +
                        std::string(storedTypeName(c.prop->type)) + " takes only null conditions");
  }
  const bool textOp = c.op == Filter::Op::StartsWith || c.op == Filter::Op::EndsWith ||
                      c.op == Filter::Op::Contains;
  // A text operation needs a text property and a text that is not null, which lets matches use
  // low.s without looking at its kind.
  if (textOp && (c.prop->type != StoredType::String || f.lower().isNull())) wrongValue(*c.prop);
  c.hasLow = f.hasLower();
  c.hasHigh = f.hasUpper();
  c.includeLow = f.includeLower();
  c.includeHigh = f.includeUpper();
  // The low bound also serves as the operand of an equality and of the three text operations.
  if (c.hasLow) c.low = scalarOf(*c.prop, f.lower(), c.caseSensitive, c.lowText);
  if (c.hasHigh) c.high = scalarOf(*c.prop, f.upper(), c.caseSensitive, c.highText);
  return c;
}

// Groups stop at the first child that settles them. An empty And is true and an empty Or is false.
// Throws when a stored text is malformed, so it has to run inside decodes.
bool matches(const Cond& c, const RecordReader& r, std::string& scratch) {
  switch (c.op) {
    case Filter::Op::And:
      for (const Cond& child : c.children) {
        if (!matches(child, r, scratch)) return false;
      }
      return true;
    case Filter::Op::Or:
      for (const Cond& child : c.children) {
        if (matches(child, r, scratch)) return true;
      }
      return false;
    case Filter::Op::Not:
      // Not reads its first child without checking, so it needs at least one.
      return !matches(c.children.front(), r, scratch);
    case Filter::Op::IsNull:
    case Filter::Op::IsNotNull:
      return (c.op == Filter::Op::IsNull) == storedIsNull(r, *c.prop);
    case Filter::Op::EqualTo: {
      const Scalar v = valueFor(c, r, scratch);
      // Two doubles are equal when they differ by at most epsilon: with 0.01, a stored 2.005
      // equals 2.0. If one side is null, compare decides, and only null equals null.
      if (v.kind == Scalar::Kind::Double && c.low.kind == Scalar::Kind::Double) {
        return std::fabs(v.d - c.low.d) <= c.epsilon;
      }
      return compare(v, c.low) == 0;
    }
    case Filter::Op::Between: {
      const Scalar v = valueFor(c, r, scratch);
      return lowOk(c, v) && highOk(c, v);
    }
    case Filter::Op::StartsWith:
    case Filter::Op::EndsWith:
    case Filter::Op::Contains: {
      const Scalar v = valueFor(c, r, scratch);
      if (v.kind != Scalar::Kind::Text) return false;
      const std::string_view s = v.s, t = c.low.s;
      // substr cuts at the end of a shorter text, which then differs from t, so no length check is
      // needed here. The suffix test does need one, because its unsigned subtraction would wrap.
      if (c.op == Filter::Op::StartsWith) return s.substr(0, t.size()) == t;
      if (c.op == Filter::Op::EndsWith)
        return s.size() >= t.size() && s.substr(s.size() - t.size()) == t;
      return s.find(t) != std::string_view::npos;
    }
  }
  return false;
}

// A planned source of candidates.
struct CollectionCore::Compiled {
  struct IdRange {
    std::int64_t low, high;  // both included
  };
  // One stretch of a single-property index, both ends included. The key range may hold more than
  // was asked for, and check then settles the exact question on the object.
  struct IndexScan {
    const IndexState* index;
    IndexKey low, high;
    bool hasLow = false, hasHigh = false;
    Cond check;  // what the clause asks of the value itself
    bool hasCheck = false;
  };
  // A walk of a composite index from `low` while the key's first high.size
  // bytes are at most `high`.
  struct CompositeScan {
    // Points into the collection's own list of indexes, so a plan must not outlive that list or a
    // change to it.
    const CompositeState* index = nullptr;
    IndexKey low, high;

    // fn(key, value) for each entry of the range in order, until it returns
    // false; dbi is the index's or the places' (whose keys start the same way).
    template <class F>
    void walk(MDB_txn* txn, MDB_dbi dbi, F&& fn) const {
      lmdb::Cursor cur(txn, dbi);
      MDB_val k = low.val(), v;
      // An empty low key means no lower end, and the walk begins at the first entry.
      bool ok = low.size ? cur.get(k, v, MDB_SET_RANGE) : cur.get(k, v, MDB_FIRST);
      for (; ok; ok = cur.get(k, v, MDB_NEXT)) {
        // Only the first high.size bytes are compared, so a short high key acts as a prefix: with
        // the one byte 02, all keys starting with 02 are walked and the first one starting with 03
        // ends the walk. An empty high key sets no end.
        if (high.size && (k.mv_size < high.size ||
                          std::memcmp(k.mv_data, high.data.data(), high.size) > 0)) {
          break;
        }
        if (!fn(k, v)) break;
      }
    }
  };
  struct SortKey {
    const PropertyLayout* prop;
    bool descending;
    bool caseSensitive;
  };
  // consumed holds pointers into this condition tree, so once compile has filled the plan it must
  // stay where it is: a copy would have a filter of its own but pointers to the old one.
  Cond filter;
  bool hasFilter = false;
  std::vector<IdRange> ranges;  // merged, in id order
  std::vector<IndexScan> scans;
  std::optional<CompositeScan> composite;
  // Conditions of the top AND group that the composite walk answers exactly.
  std::vector<const Cond*> consumed;
  bool fullScan = false;
  // Set when two sources can offer the same object; collect then remembers the ids it has handed
  // out.
  bool dedupe = false;
  std::vector<SortKey> sorts;
  bool ordered = false;  // the composite walk gives the sort's order
  // Set for an unsorted query unless equalities and null tests pin every part of the index, for
  // then the keys differ and entries do not arrive by id. run has to gather all hits before it
  // sorts them, so a limit cannot stop such a walk early.
  bool idOrder = false;  // the composite walk's hits go back to object id order
  // Also true when there is no filter and the index was picked for its order alone. Hits then go
  // out without the filter being evaluated.
  bool covered = false;  // the composite walk's keys answer the whole filter
};

namespace {

// The conditions of a filter's top AND group (the filter alone otherwise).
std::vector<const Cond*> topConditions(const Cond& filter) {
  // The pointers lead into the filter passed in, which has to stay in place while they are used.
  // Each of these conditions must hold by itself, so an index may answer one and leave the others
  // to the filter.
  std::vector<const Cond*> top;
  if (filter.op == Filter::Op::And) {
    for (const Cond& ch : filter.children) top.push_back(&ch);
  } else {
    top.push_back(&filter);
  }
  return top;
}

}  // namespace

// Tries each composite index in turn: pins leading key parts to single values, adds a range on the
// part after them, checks whether the remaining parts give the sort's order, and keeps the best
// candidate. Leaves the plan untouched when no index helps.
void CollectionCore::pickComposite(Compiled& c, bool hasLimit) const {
  if (composites_.empty() || (!c.hasFilter && c.sorts.empty())) return;
  std::vector<const Cond*> top;
  if (c.hasFilter) top = topConditions(c.filter);
  struct Choice {
    Compiled::CompositeScan scan;
    std::size_t pinned = 0;
    bool ranged = false;
    bool ordered = false;
    bool full = false;
    std::vector<const Cond*> consumed;
  };
  std::optional<Choice> best;
  auto better = [&](const Choice& a, const Choice& b) {
    // With a limit, a walk in the sort's order stops early; else the narrower walk wins.
    if (hasLimit && a.ordered != b.ordered) return a.ordered;
    // A range counts as much as one pinned part. Two pins therefore tie with one pin and a range,
    // and the one in the sort's order wins; on a full tie the index listed first stays.
    const std::size_t na = a.pinned + (a.ranged ? 1 : 0), nb = b.pinned + (b.ranged ? 1 : 0);
    if (na != nb) return na > nb;
    return a.ordered && !b.ordered;
  };
  for (const CompositeState& ix : composites_) {
    Choice ch;
    ch.scan.index = &ix;
    unsigned char* low = ch.scan.low.data.data();
    // Bytes of the key written so far; each pinned part appends its own width.
    std::size_t at = 0;
    const std::size_t n = ix.props.size();
    // Leading parts pinned by an equality or a null test of the top AND group.
    for (; ch.pinned < n; ++ch.pinned) {
      const std::size_t i = ch.pinned;
      const PropertyLayout* prop = ix.props[i];
      const bool nullOnly = ix.def.parts[i].nullOnly;
      const Cond* pin = nullptr;
      for (const Cond* cond : top) {
        if (cond->prop != prop) continue;
        const bool nullTest = cond->op == Filter::Op::IsNull || cond->op == Filter::Op::IsNotNull;
        // A part that stores only null or not can answer null tests and nothing else. A value part
        // needs one exact key, which rules out IsNotNull, and equality on a double as well,
        // because epsilon makes that a span of values.
        if (nullOnly ? nullTest
                     : (cond->op == Filter::Op::IsNull ||
                        (cond->op == Filter::Op::EqualTo && prop->type != StoredType::Double))) {
          // Only the first fitting condition pins the part. A second one on the same property is
          // not consumed, so covered turns false and the filter still checks it.
          pin = cond;
          break;
        }
      }
      // Parts after a gap cannot narrow the walk, since keys are ordered by the earlier parts
      // first.
      if (!pin) break;
      ch.consumed.push_back(pin);
      if (nullOnly) {
        at += ix.putNull(i, pin->op == Filter::Op::IsNull, low + at);
      } else {
        at += ix.putValue(i, pin->op == Filter::Op::IsNull ? Scalar{} : pin->low, low + at);
      }
    }
    ch.scan.low.size = at;
    // Without a range both ends are the pinned prefix, so the walk takes exactly the entries that
    // start with it. With nothing pinned both are empty and the walk is unbounded.
    ch.scan.high = ch.scan.low;
    // A range on the next part.
    if (ch.pinned < n && !ix.def.parts[ch.pinned].nullOnly &&
        ix.props[ch.pinned]->type != StoredType::Double) {
      const std::size_t i = ch.pinned;
      for (const Cond* cond : top) {
        if (cond->prop != ix.props[i] || cond->op != Filter::Op::Between) continue;
        // Descending parts are stored inverted, so larger values have smaller keys. For values
        // from 10 to 20 the walk then starts at the key of 20 and ends at the key of 10.
        const bool desc = ix.def.parts[i].descending;
        // The bound that comes first in the key order starts the walk; the other ends it.
        const bool hasFirst = desc ? cond->hasHigh : cond->hasLow;
        const bool hasLast = desc ? cond->hasLow : cond->hasHigh;
        // A missing bound leaves its end at the pinned prefix, so the walk still stays among the
        // entries that share the pinned values.
        if (hasFirst) {
          ch.scan.low.size =
              at + ix.putValue(i, desc ? cond->high : cond->low, ch.scan.low.data.data() + at);
        }
        if (hasLast) {
          ch.scan.high.size =
              at + ix.putValue(i, desc ? cond->low : cond->high, ch.scan.high.data.data() + at);
        }
        ch.ranged = true;
        // The walk includes keys equal to either bound.
        if ((!cond->hasLow || cond->includeLow) && (!cond->hasHigh || cond->includeHigh)) {
          // A range with an excluded bound stays unconsumed. The walk then yields a few keys too
          // many, and the filter drops them object by object.
          ch.consumed.push_back(cond);
        }
        break;
      }
    }
    // The sort is the parts after the pinned ones, in their directions.
    if (!c.sorts.empty() && c.sorts.size() == n - ch.pinned) {
      // The number of sort keys has to match exactly. With an index on a, b, c and a pinned, only
      // a sort by b then c can qualify; a sort by b alone is left to run.
      ch.ordered = true;
      for (std::size_t j = 0; j < c.sorts.size(); ++j) {
        const std::size_t i = ch.pinned + j;
        if (c.sorts[j].prop != ix.props[i] || ix.def.parts[i].nullOnly ||
            c.sorts[j].descending != ix.def.parts[i].descending) {
          ch.ordered = false;
          break;
        }
      }
    }
    ch.full = ch.pinned == n;
    // An index that neither narrows nor orders would only be a slower way to read everything.
    if (ch.pinned == 0 && !ch.ranged && !ch.ordered) continue;
    if (!best || better(ch, *best)) best = ch;
  }
  if (!best) return;
  c.composite = best->scan;
  c.consumed = best->consumed;
  c.ordered = best->ordered;
  // The walk answers every condition: the keys walked are exactly the results.
  std::vector<const Cond*> used = best->consumed;
  // One condition can be consumed twice: a null test pins both a null-only part and a value part
  // of the same property. Repeats are removed so that the count below compares distinct
  // conditions.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  c.covered = used.size() == top.size();
  // Unsorted results come in object id order, as a walk of equal keys gives them.
  c.idOrder = c.sorts.empty() && !best->full;
}

namespace {

// Resolves a sort key or throws. countMatches calls it for the check alone.
const PropertyLayout* sortProperty(const CollectionCore& core, const std::string& name) {
  const PropertyLayout* p = core.property(name);
  if (!p) unknownProperty(name);
  if (!isScalarType(p->type)) {
    throw ObjectDbError("Cannot sort by property \"" + p->name + "\" of type " +
                        std::string(storedTypeName(p->type)));
  }
  return p;
}

bool isEmptyFilter(const Filter& f) { return f.op() == Filter::Op::And && f.children().empty(); }

// Object id range of a where clause, both ends included; false when empty.
bool idRange(const WhereClause& w, std::int64_t& low, std::int64_t& high) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  low = w.lowerId;
  high = w.upperId;
  if (!w.includeLower) {
    // Stepping past the largest id would overflow; excluding it leaves no ids, so the clause is
    // empty. The upper end has the same guard at the smallest id.
    if (low == kMax) return false;
    ++low;
  }
  if (!w.includeUpper) {
    if (high == kMin) return false;
    --high;
  }
  // Two excluded neighbours give an empty range: above 5 and below 6 becomes 6 to 5.
  return low <= high;
}

}  // namespace

// Visits the plan's sources in a fixed order, full scan, id ranges, composite walk, then index
// scans, and hands passing objects to the sink until it returns false. Sorting and offset are left
// to run; a hit carries a span of the object's bytes, not a copy.
void CollectionCore::collect(const Txn& txn, const Compiled& c, const HitSink& sink) const {
  MDB_txn* t = txn.handle();
  std::string scratch;
  std::unordered_set<std::int64_t> seen;
  bool stopped = false;
  auto offer = [&](std::int64_t id, std::span<const std::byte> bytes, const Cond* check) {
    // Tested before decoding, so an object already handed out costs no second read.
    if (c.dedupe && seen.count(id)) return;
    bool passes = false;
    const bool read = decodes(id, [&] {
      const RecordReader r(bytes);
      // The clause's own check comes first, then the whole filter. Both are evaluated inside
      // decodes, because either can throw on a damaged object.
      passes = (!check || matches(*check, r, scratch)) &&
               (!c.hasFilter || matches(c.filter, r, scratch));
    });
    if (!read || !passes) return;  // an object that does not decode is left out
    // Remembered only once it has passed: an object that fails the check of one index clause may
    // still pass that of another.
    if (c.dedupe) seen.insert(id);
    if (!sink(Hit{id, bytes})) stopped = true;
  };
  auto full = [&] { return stopped; };

  auto scanIds = [&](std::int64_t low, std::int64_t high) {
    lmdb::Cursor cur(t, dataDbi_);
    const lmdb::IdKey lk = lmdb::idKey(low);
    MDB_val k = lmdb::val(lk), v;
    // Starts at the first id not below low, so gaps are skipped, and relies on keys running in id
    // order, which lets the first id above high end the scan.
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok && !full(); ok = cur.get(k, v, MDB_NEXT)) {
      const std::int64_t id = lmdb::idFromKey(k);
      if (id > high) break;
      if (const auto bytes = objectBytes(t, v, id)) {
        offer(id, *bytes, nullptr);
      } else {
        leaveOutUnreached(id);
      }
    }
  };

  if (c.fullScan) {
    scanIds(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  }
  for (const Compiled::IdRange& r : c.ranges) {
    if (full()) break;
    scanIds(r.low, r.high);
  }
  if (c.composite) {
    const Compiled::CompositeScan& s = *c.composite;
    // An index that holds the objects is walked through the objects at their
    // places (the same order: its key, then the id).
    const bool atPlaces = holds(*s.index);
    const MDB_dbi walked = atPlaces ? placedDbi_ : s.index->dbi;
    if (!full()) s.walk(t, walked, [&](const MDB_val& k, const MDB_val& v) {
      std::int64_t id;
      std::optional<std::span<const std::byte>> bytes;
      if (atPlaces) {
        // At the places the value is the object itself, so the id has to come from the key. In the
        // index proper the value starts with the id and the object needs a lookup of its own.
        id = idOfPlace(k, *s.index);
        bytes = lmdb::bytesOf(v);
      } else {
        id = idOfEntry(v);
        bytes = getBytes(txn, id);
      }
      if (!bytes) return !full();  // an entry naming no object: passed over
      // The keys have already answered every condition, so the filter is not run again.
      if (c.covered) {
        if (!sink(Hit{id, *bytes})) stopped = true;
      } else {
        offer(id, *bytes, nullptr);
      }
      return !full();
    });
  }
  for (const Compiled::IndexScan& s : c.scans) {
    if (full()) break;
    lmdb::Cursor cur(t, s.index->dbi);
    MDB_val k = s.low.val(), v;
    MDB_val high = s.high.val();
    bool ok = s.hasLow ? cur.get(k, v, MDB_SET_RANGE) : cur.get(k, v, MDB_FIRST);
    for (; ok && !full(); ok = cur.get(k, v, MDB_NEXT)) {
      // Uses the database's own comparison, so the end of the range agrees with the cursor's
      // order. A key equal to high still belongs to the range.
      if (s.hasHigh && mdb_cmp(t, s.index->dbi, &k, &high) > 0) break;
      const std::int64_t id = lmdb::idFromKey(v);
      auto bytes = getBytes(txn, id);
      if (!bytes) continue;  // an entry naming no object: passed over
      // Scans that compile picked from the filter carry no check of their own, because offer
      // evaluates the whole filter anyway.
      offer(id, *bytes, s.hasCheck ? &s.check : nullptr);
    }
  }
}

// Resolves names and values and chooses the sources without touching stored data, since it takes
// no transaction. Where clauses decide the sources if there are any; otherwise it tries a
// composite index, then a single index, then every object. Expects a fresh plan, as it appends to
// it.
void CollectionCore::compile(const QueryPlan& q, Compiled& c) const {
  if (!isEmptyFilter(q.filter)) {
    c.filter = compileFilter(*this, q.filter);
    c.hasFilter = true;
  }

  // Sort keys, resolved before any read.
  std::vector<Compiled::SortKey>& sorts = c.sorts;
  for (const SortBy& s : q.sort) {
    sorts.push_back({sortProperty(*this, s.property), s.descending, s.caseSensitive});
  }

  // Candidates: the where clauses, an index that an equality of the filter
  // can use, or every object.
  std::size_t indexClauses = 0;
  // The clauses add up: an object found through any one of them is a candidate, and the filter
  // then applies to all candidates.
  for (const WhereClause& w : q.where) {
    if (w.index.empty()) {
      std::int64_t low, high;
      // An empty range adds no source. If all clauses are empty the query finds nothing, because a
      // full scan is only chosen when there are no where clauses.
      if (idRange(w, low, high)) c.ranges.push_back({low, high});
      continue;
    }
    ++indexClauses;
    const IndexState* ix = nullptr;
    for (const IndexState& i : indexes_) {
      if (i.def.name == w.index) ix = &i;
    }
    if (!ix) throw ObjectDbError("Unknown index \"" + w.index + "\"");
    Compiled::IndexScan s;
    s.index = ix;
    // The clause restated as a filter on the index's property, with the index's own case rule. It
    // makes excluded bounds and doubles exact, which the key range does not.
    Filter check = w.equality ? Filter::equalTo(ix->prop->name, w.lower, ix->def.caseSensitive)
                              : Filter::between(ix->prop->name, w.lower, w.upper, w.includeLower,
                                                w.includeUpper, ix->def.caseSensitive);
    // Hashed text keys do not keep the order of the texts, so a range over them would mean
    // nothing.
    if (!w.equality && ix->def.type == IndexType::Hash && ix->prop->type == StoredType::String) {
      throw ObjectDbError("Hash index \"" + ix->def.name + "\" answers equality only");
    }
    s.check = compileFilter(*this, check);
    s.hasCheck = true;
    std::shared_ptr<const std::string> text;
    auto keyOf = [&](const QueryValue& v, double shift, IndexKey& out) {
      Scalar sc = scalarOf(*ix->prop, v, ix->def.caseSensitive, text);
      // Only doubles are shifted; a null bound keeps its null key. The ends move outwards by
      // epsilon so that values the check accepts as near enough lie inside the range.
      if (sc.kind == Scalar::Kind::Double) sc.d += shift;
      std::string fold;
      ix->key(sc, out, fold);
    };
    const double eps = Filter::kEpsilon;
    keyOf(w.lower, -eps, s.low);
    s.hasLow = true;
    // An equality uses the lower value for both ends. For types other than double the two keys are
    // the same.
    if (w.equality) {
      keyOf(w.lower, eps, s.high);
      s.hasHigh = true;
    } else {
      keyOf(w.upper, eps, s.high);
      s.hasHigh = true;
    }
    c.scans.push_back(std::move(s));
  }
  // Whether there is a limit matters to the choice: a walk already in the sort's order can then
  // stop early.
  if (q.where.empty()) pickComposite(c, q.limit.has_value());
  if (q.where.empty() && !c.composite) {
    // An equality of the top AND group on an indexed property narrows the scan;
    // the whole filter is still checked on every candidate.
    const Cond* pick = nullptr;
    const IndexState* pickIndex = nullptr;
    if (c.hasFilter) {
      const std::vector<const Cond*> top = topConditions(c.filter);
      for (const Cond* cond : top) {
        // Takes the first usable equality. Doubles are passed over because epsilon makes equality
        // span several keys.
        if (pick || cond->op != Filter::Op::EqualTo || cond->prop->type == StoredType::Double) {
          continue;
        }
        for (const IndexState& i : indexes_) {
          if (i.prop != cond->prop) continue;
          // The condition's text was folded, or not, by its own case rule, so its key only fits an
          // index built by the same rule.
          if (cond->prop->type == StoredType::String &&
              i.def.caseSensitive != cond->caseSensitive) {
            continue;
          }
          pick = cond;
          pickIndex = &i;
          break;
        }
      }
    }
    if (pick) {
      Compiled::IndexScan s;
      s.index = pickIndex;
      std::string fold;
      pickIndex->key(pick->low, s.low, fold);
      // One key serves as both ends, so the scan reads just the entries that have it.
      s.high = s.low;
      s.hasLow = s.hasHigh = true;
      c.scans.push_back(std::move(s));
    } else {
      c.fullScan = true;
    }
  } else if (!q.where.empty()) {
    std::sort(c.ranges.begin(), c.ranges.end(),
              [](const auto& a, const auto& b) { return a.low < b.low; });
    std::vector<Compiled::IdRange> merged;
    for (const auto& r : c.ranges) {
      // Joins overlapping and touching ranges: 1 to 5, 6 to 9 and 20 to 30 become 1 to 9 and 20 to
      // 30. The test against the largest id keeps the addition from overflowing. After this no id
      // lies in two ranges.
      if (!merged.empty() && (r.low <= merged.back().high ||
                              (merged.back().high != std::numeric_limits<std::int64_t>::max() &&
                               r.low == merged.back().high + 1))) {
        // A range can lie wholly inside the one before it, so the larger end is kept.
        merged.back().high = std::max(merged.back().high, r.high);
      } else {
        merged.push_back(r);
      }
    }
    c.ranges = std::move(merged);
    // Merged ranges never repeat an id, so duplicates need two index clauses, or one beside a
    // range.
    c.dedupe = indexClauses > 1 || (indexClauses == 1 && !c.ranges.empty());
  }
}

// Tries the cheapest source first: values decoded from index keys, then values carried in index
// entries, then the objects themselves. The same values vector is refilled for each object, so fn
// must take what it needs before it returns.
void CollectionCore::readFields(const Txn& txn, const QueryPlan& q,
                                std::span<const std::string> names, const FieldsFn& fn) const {
  std::vector<const PropertyLayout*> props;
  props.reserve(names.size());
  for (const std::string& name : names) {
    const PropertyLayout* p = property(name);
    if (!p) unknownProperty(name);
    if (!isScalarType(p->type)) {
      throw ObjectDbError("Property \"" + p->name + "\" of type " +
                          std::string(storedTypeName(p->type)) + " has no single value");
    }
    props.push_back(p);
  }
  std::vector<FieldValue> values(props.size());
  // The named values of one stored object into `values`.
  const auto readValues = [&](std::span<const std::byte> bytes) {
    const RecordReader r(bytes);
    for (std::size_t j = 0; j < props.size(); ++j) {
      const Scalar v = readScalar(r, *props[j]);
      FieldValue& out = values[j];
      // Resets to null first, so a value of the previous object cannot show through where this one
      // has none.
      out = FieldValue{};
      switch (props[j]->type) {
        case StoredType::Bool:
          if (v.i != 0) {
            out.kind = FieldValue::Kind::Bool;
            out.b = v.i == 2;
          }
          break;
        case StoredType::Long:
        case StoredType::DateTime:
          if (v.i != kNullLong) {
            out.kind = FieldValue::Kind::Long;
            out.i = v.i;
          }
          break;
        case StoredType::Double:
          if (v.kind == Scalar::Kind::Double) {
            out.kind = FieldValue::Kind::Double;
            out.d = v.d;
          }
          break;
        default:
          if (v.kind == Scalar::Kind::Text) {
            out.kind = FieldValue::Kind::Text;
            out.text = v.s;
          }
          break;
      }
    }
  };
  const std::function<void(const Hit&)> give = [&](const Hit& h) {
    // If the values do not read, fn is not called, so it never sees a half-filled row.
    if (!decodes(h.id, [&] { readValues(h.bytes); })) return;  // left out
    fn(h.id, std::span<const FieldValue>(values));
  };
  // Both shortcuts decide whether they apply before their first call of fn. A false return
  // therefore means nothing was delivered, and going on cannot repeat a row.
  if (readKeyFields(txn, q, props, values, fn)) return;
  if (q.sort.empty() && q.offset == 0 && !q.limit) {
    // Streamed in the order of the walk: no hit kept, none sorted.
    Compiled c;
    compile(q, c);
    if (readCarried(txn, c, props, values, fn, give)) return;
    collect(txn, c, [&](const Hit& h) {
      give(h);
      return true;
    });
    return;
  }
  std::vector<Hit> hits;
  // Sort, offset and limit need the hits gathered first; run returns them already ordered and cut
  // to the window.
  run(txn, q, hits);
  for (const Hit& h : hits) give(h);
}

namespace {

// A condition a carried value answers: an equality of a bool, long or
// dateTime, or a null test.
struct CarriedCheck {
  std::size_t j;  // the carried property
  const Cond* cond;
};

bool carriedPasses(const CollectionCore::CompositeState& ix, const unsigned char* value,
                   const CarriedCheck& check) {
  const unsigned char* at = value + ix.carriedAt[check.j];
  const StoredType type = ix.carried[check.j]->type;
  bool isNull = false;
  std::int64_t i = 0;
  switch (type) {
    case StoredType::Bool:
      i = at[0];
      isNull = i == 0;
      break;
    case StoredType::Long:
    case StoredType::DateTime:
      // memcpy because the offset need not be aligned. Carried numbers are in the machine's own
      // byte order, unlike the parts of a key.
      std::memcpy(&i, at, 8);
      isNull = i == kNullLong;
      break;
    case StoredType::Double: {
      double d;
      std::memcpy(&d, at, 8);
      // Only NaN differs from itself, and NaN is how a null double is carried.
      isNull = d != d;
      break;
    }
    default:
      isNull = at[0] == 0;
      break;
  }
  switch (check.cond->op) {
    case Filter::Op::IsNull:
      return isNull;
    case Filter::Op::IsNotNull:
      return !isNull;
    default:
      // readCarried admits no other comparison here. Bools agree as well: the condition's value
      // uses the same codes as the byte, so true is 2 on both sides.
      return i == check.cond->low.i;  // an equality of an integer kind
  }
}

}  // namespace

// Answers from index entries alone when the composite walk is the only source and each wanted
// property is carried. Returns false, having delivered nothing, when it cannot.
bool CollectionCore::readCarried(const Txn& txn, const Compiled& c,
                                 std::span<const PropertyLayout* const> props,
                                 std::vector<FieldValue>& values, const FieldsFn& fn,
                                 const std::function<void(const Hit&)>& give) const {
  if (!c.composite || c.fullScan || !c.ranges.empty() || !c.scans.empty() || c.dedupe) {
    return false;
  }
  const CompositeState& ix = *c.composite->index;
  if (ix.carried.empty()) return false;
  auto carriedIndex = [&](const PropertyLayout* p) -> std::optional<std::size_t> {
    // Layouts are compared by address, as the index and the query point at the same ones.
    for (std::size_t j = 0; j < ix.carried.size(); ++j) {
      if (ix.carried[j] == p) return j;
    }
    return std::nullopt;
  };
  std::vector<std::size_t> from;
  from.reserve(props.size());
  for (const PropertyLayout* p : props) {
    const auto j = carriedIndex(p);
    if (!j) return false;
    from.push_back(*j);
  }
  // Every condition is answered by the walk or by a carried value.
  std::vector<CarriedCheck> checks;
  if (c.hasFilter) {
    const std::vector<const Cond*> top = topConditions(c.filter);
    for (const Cond* cond : top) {
      // Found by address: top and consumed both point into this plan's filter.
      if (std::find(c.consumed.begin(), c.consumed.end(), cond) != c.consumed.end()) continue;
      // A nested group names no property, so a carried value cannot answer it.
      if (!cond->prop) return false;
      const auto j = carriedIndex(cond->prop);
      if (!j) return false;
      const StoredType t = cond->prop->type;
      const bool integer = t == StoredType::Bool || t == StoredType::Long || t == StoredType::DateTime;
      const bool nullTest = cond->op == Filter::Op::IsNull || cond->op == Filter::Op::IsNotNull;
      if (!nullTest && !(cond->op == Filter::Op::EqualTo && integer)) return false;
      checks.push_back({*j, cond});
    }
  }

  c.composite->walk(txn.handle(), ix.dbi, [&](const MDB_val&, const MDB_val& v) {
    // Checked before any carried offset is used, since those offsets assume an entry of the full
    // width.
    if (v.mv_size != ix.valueSize) {
      throw ObjectDbError("Index \"" + ix.def.name + "\" holds a malformed entry");
    }
    const auto* value = static_cast<const unsigned char*>(v.mv_data);
    bool pass = true;
    for (const CarriedCheck& check : checks) {
      if (!carriedPasses(ix, value, check)) {
        pass = false;
        break;
      }
    }
    if (!pass) return true;
    const std::int64_t id = idOfEntry(v);
    bool carried = true;
    for (std::size_t j = 0; j < from.size() && carried; ++j) {
      carried = ix.carriedValue(value, from[j], values[j]);
    }
    if (carried) {
      fn(id, std::span<const FieldValue>(values));
      return true;
    }
    // A text the rank does not name: read from the object.
    auto bytes = getBytes(txn, id);
    // give reads all values anew from the object, replacing the ones already filled. The filter
    // needs no second look, as the walk and the carried checks have answered it.
    if (bytes) give(Hit{id, *bytes});  // else an entry naming no object: passed over
    return true;
  });
  return true;
}

// Decodes the wanted values straight from the index keys, without opening an object. Needs a walk
// that answers the whole filter, and returns false before any call of fn when the keys do not
// suffice.
bool CollectionCore::readKeyFields(const Txn& txn, const QueryPlan& q,
                                   std::span<const PropertyLayout* const> props,
                                   std::vector<FieldValue>& values, const FieldsFn& fn) const {
  Compiled c;
  compile(q, c);
  if (!c.composite || !c.covered) return false;
  // Offset and limit count entries in walk order, so they are allowed only if that is the sort's
  // order. Without a sort they belong to id order, and run handles that.
  if (!c.ordered && !(c.sorts.empty() && q.offset == 0 && !q.limit)) return false;
  const CompositeState& ix = *c.composite->index;
  // Where each name's value lies in the key: value parts of integer kinds only.
  struct KeyPart {
    std::size_t at;
    bool descending;
    bool isBool;
  };
  std::vector<KeyPart> parts;
  parts.reserve(props.size());
  for (const PropertyLayout* p : props) {
    std::size_t at = 0;
    std::optional<KeyPart> found;
    for (std::size_t i = 0; i < ix.props.size(); ++i) {
      const bool nullOnly = ix.def.parts[i].nullOnly;
      const StoredType t = ix.props[i]->type;
      // Null-only and bool parts take one byte, the others eight: for a bool, a long and a
      // dateTime the parts lie at 0, 1 and 9.
      const std::size_t width = nullOnly || t == StoredType::Bool ? 1 : 8;
      if (ix.props[i] == p && !nullOnly && t != StoredType::Double) {
        found = KeyPart{at, ix.def.parts[i].descending, t == StoredType::Bool};
        break;
      }
      at += width;
    }
    if (!found) return false;
    parts.push_back(*found);
  }
  std::size_t skip = q.offset;
  std::size_t left = q.limit ? *q.limit : std::numeric_limits<std::size_t>::max();
  // Must leave before the walk: the countdown below would wrap from zero and deliver everything.
  if (left == 0) return true;
  c.composite->walk(txn.handle(), ix.dbi, [&](const MDB_val& k, const MDB_val& v) {
    if (skip > 0) {
      --skip;
      return true;
    }
    const auto* key = static_cast<const unsigned char*>(k.mv_data);
    if (k.mv_size < ix.keySize) throw FormatError("A short key in index \"" + ix.def.name + "\"");
    for (std::size_t j = 0; j < parts.size(); ++j) {
      const KeyPart& part = parts[j];
      const unsigned char flip = part.descending ? 0xFF : 0;
      FieldValue& out = values[j];
      out = FieldValue{};
      if (part.isBool) {
        // Undoes the inversion of a descending part. A byte of 0 is null and leaves the value as
        // it was reset.
        const unsigned char b = key[part.at] ^ flip;
        if (b == 1 || b == 2) {
          out.kind = FieldValue::Kind::Bool;
          out.b = b == 2;
        }
        continue;
      }
      std::uint64_t raw = 0;
      // Keys hold integers with the highest byte first and the sign bit flipped, so that byte
      // order equals number order. The bytes 80 00 00 00 00 00 00 05 give 5, and 7F followed by
      // seven FF gives -1; a descending 5 is stored as 7F, six FF, then FA.
      for (std::size_t b = 0; b < 8; ++b) raw = (raw << 8) | (key[part.at + b] ^ flip);
      const auto value = static_cast<std::int64_t>(raw ^ 0x8000000000000000ULL);
      if (value != kNullLong) {
        out.kind = FieldValue::Kind::Long;
        out.i = value;
      }
    }
    fn(idOfEntry(v), std::span<const FieldValue>(values));
    return --left > 0;
  });
  return true;
}

// Names the index a plan would use. A full scan, id ranges or a mix of several sources gives an
// empty name.
std::string CollectionCore::indexOf(const QueryPlan& q) const {
  Compiled c;
  compile(q, c);
  if (c.composite) return c.composite->index->def.name;
  if (c.scans.size() == 1 && c.ranges.empty()) return c.scans.front().index->def.name;
  return {};
}

void CollectionCore::run(const Txn& txn, const QueryPlan& q, std::vector<Hit>& hits) const {
  hits.clear();
  Compiled c;
  compile(q, c);
  const std::vector<Compiled::SortKey>& sorts = c.sorts;

  std::size_t stopAt = std::numeric_limits<std::size_t>::max();
  // Stopping early is right only when hits arrive in their final order. The skipped ones count
  // too: offset 20 and limit 10 stop after 30. A zero here means no source is read at all.
  if ((sorts.empty() || c.ordered) && !c.idOrder && q.limit) stopAt = q.offset + *q.limit;
  // With the composite walk as the only source and the filter fully answered, each entry counts
  // towards the result without a check of its object.
  const bool walkAlone = c.composite && c.covered && !c.fullScan && c.ranges.empty() &&
                         c.scans.empty() && !c.dedupe;
  if (stopAt > 0 && walkAlone && holds(*c.composite->index)) {
    // The index holds the objects: they lie in its order, one after another.
    const Compiled::CompositeScan& s = *c.composite;
    s.walk(txn.handle(), placedDbi_, [&](const MDB_val& k, const MDB_val& v) {
      hits.push_back(Hit{idOfPlace(k, *s.index), lmdb::bytesOf(v)});
      return hits.size() < stopAt;
    });
  } else if (stopAt > 0 && walkAlone) {
    // The ids first, then their objects looked up in id order: the objects'
    // pages are read in the file's order, so a process reading them for the
    // first time maps them in runs instead of one by one.
    const Compiled::CompositeScan& s = *c.composite;
    std::vector<std::int64_t> ids;
    s.walk(txn.handle(), s.index->dbi, [&](const MDB_val&, const MDB_val& v) {
      ids.push_back(idOfEntry(v));
      return ids.size() < stopAt;
    });
    // Each id beside its place in the result, sorted by id (no indirection
    // in the comparisons).
    struct IdAt {
      std::int64_t id;
      std::size_t at;
    };
    std::vector<IdAt> byId(ids.size());
    // Keeps each id's place in the walk: ids 9, 3, 7 are looked up as 3, 7, 9 and written to
    // places 1, 2, 0, so the result keeps the walk's order.
    for (std::size_t i = 0; i < byId.size(); ++i) byId[i] = IdAt{ids[i], i};
    std::sort(byId.begin(), byId.end(), [](const IdAt& a, const IdAt& b) { return a.id < b.id; });
    hits.resize(ids.size());
    // An id a few keys after the cursor's is reached by stepping, which climbs
    // the tree only as far as the next leaf; a farther one is sought from the root.
    constexpr std::uint64_t kStepLimit = 4;
    lmdb::Cursor objects(txn.handle(), dataDbi_);
    bool placed = false;
    std::int64_t at = 0;
    // An entry naming no object, or an object its entry does not lead to, is passed over.
    bool missed = false;
    for (const IdAt& e : byId) {
      MDB_val k, v;
      bool found = false;
      // Steps only from a known position, and only forwards. From id 10, 13 is stepped to and 20
      // is sought. The difference is taken unsigned so that ids far apart cannot overflow it.
      if (placed && e.id > at && std::uint64_t(e.id) - std::uint64_t(at) <= kStepLimit) {
        while (objects.get(k, v, MDB_NEXT)) {
          at = lmdb::idFromKey(k);
          // Reaching a larger id means the wanted one does not exist, so stepping ends there.
          if (at >= e.id) {
            found = at == e.id;
            break;
          }
        }
      } else {
        const lmdb::IdKey key = lmdb::idKey(e.id);
        k = lmdb::val(key);
        found = objects.get(k, v, MDB_SET);
        at = e.id;
      }
      placed = found;  // a failed seek leaves the cursor nowhere
      std::optional<std::span<const std::byte>> bytes;
      if (found && !(bytes = objectBytes(txn.handle(), v, e.id))) leaveOutUnreached(e.id);
      if (!bytes) {
        missed = true;
        // Empty bytes mark the place for removal after the loop. Erasing at once would shift the
        // places still to be filled.
        hits[e.at] = Hit{e.id, {}};
        continue;
      }
      hits[e.at] = Hit{e.id, *bytes};
    }
    if (missed) {
      std::erase_if(hits, [](const Hit& h) { return h.bytes.data() == nullptr; });
    }
  } else if (stopAt > 0) {
    collect(txn, c, [&](const Hit& h) {
      hits.push_back(h);
      return hits.size() < stopAt;
    });
  }

  if (c.idOrder) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.id < b.id; });
  }
  if (!sorts.empty() && !c.ordered) {
    const std::size_t m = sorts.size();
    // One row of m keys per object, in a single block. compare works on these rows, so the objects
    // are read once and not again for each comparison.
    std::vector<Scalar> keys(hits.size() * m);
    std::vector<std::string> folded;
    // The reserve is essential: the keys view these strings, and growing the vector would move
    // them and leave the views dangling. At most one string is added per key, so this capacity is
    // enough.
    folded.reserve(hits.size() * m);
    // An object whose keys do not read is left out.
    std::size_t n = 0;
    for (const Hit& h : hits) {
      const bool read = decodes(h.id, [&] {
        const RecordReader r(h.bytes);
        for (std::size_t j = 0; j < m; ++j) {
          Scalar v = readScalar(r, *sorts[j].prop);
          if (v.kind == Scalar::Kind::Text) {
            if (!sorts[j].caseSensitive) {
              folded.push_back(utf8::folded(v.s));
              v.s = folded.back();
            } else if (!utf8::isValid(v.s)) {
              throw FormatError("Malformed UTF-8 in a stored text");
            }
          }
          keys[n * m + j] = v;
        }
      });
      // Survivors are packed towards the front. n never passes the hit being read, so nothing
      // unread is overwritten, and the next object reuses the row of one that failed.
      if (read) hits[n++] = h;
    }
    hits.resize(n);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = std::uint32_t(i);
    auto less = [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t j = 0; j < m; ++j) {
        const int k = compare(keys[a * m + j], keys[b * m + j]);
        if (k != 0) return sorts[j].descending ? k > 0 : k < 0;
      }
      // Ties go by ascending id, whatever the direction of the sort keys. No two different ids
      // compare equal, so the result does not hang on the sorting algorithm.
      return hits[a].id < hits[b].id;
    };
    // Only the front up to the end of the window needs ordering: of 100 hits with offset 20 and
    // limit 10, the first 30. Capping the limit at n first keeps a huge limit from wrapping the
    // sum.
    const std::size_t want = q.limit ? std::min(n, q.offset + std::min(*q.limit, n)) : n;
    if (want < n) {
      std::partial_sort(order.begin(), order.begin() + long(want), order.end(), less);
      order.resize(want);
    } else {
      std::sort(order.begin(), order.end(), less);
    }
    std::vector<Hit> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t i : order) sorted.push_back(hits[i]);
    hits = std::move(sorted);
  }

  // The window.
  if (q.offset >= hits.size()) {
    hits.clear();
  } else {
    // The steps above keep the hits before the offset, so they are dropped here, once, for all
    // paths. The limit is cut afterwards, for paths that did not stop early.
    if (q.offset) hits.erase(hits.begin(), hits.begin() + long(q.offset));
    if (q.limit && hits.size() > *q.limit) hits.resize(*q.limit);
  }
}

std::size_t CollectionCore::countMatches(const Txn& txn, const QueryPlan& q) const {
  // With nothing to narrow the collection, the total answers without running a query. Sort names
  // are still resolved, so an unknown one throws here too.
  if (q.where.empty() && isEmptyFilter(q.filter) && !q.limit && q.offset == 0) {
    for (const SortBy& s : q.sort) sortProperty(*this, s.property);
    return count(txn);
  }
  QueryPlan unsorted = q;
  // Spares the work of sorting. Offset and limit stay in the plan, so the answer is the size of
  // the window, not of all matches.
  unsorted.sort.clear();
  std::vector<Hit> hits;
  run(txn, unsorted, hits);
  return hits.size();
}

}  // namespace zelvora::objectdb
