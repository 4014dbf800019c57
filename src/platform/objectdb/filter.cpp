/*
 * Builds query conditions as a tree of Filter values; nothing is evaluated here. Leaf builders
 * record an operation, a property and its operand or bounds, while groups and negation hold their
 * operands as children. Several builders start from a related one and then change its operation or
 * clear a flag, so a change to equalTo, between or isNull reaches those too.
 */
#include "platform/objectdb/filter.h"

namespace zelvora::objectdb {

Filter Filter::equalTo(std::string property, QueryValue value, bool caseSensitive, double epsilon) {
  Filter f;
  f.op_ = Op::EqualTo;
  f.property_ = std::move(property);
  f.lower_ = std::move(value);
  // The single operand travels in the lower bound; upper_ stays unset.
  f.hasLower_ = true;
  f.includeLower_ = true;
  f.caseSensitive_ = caseSensitive;
  f.epsilon_ = epsilon;
  return f;
}

Filter Filter::between(std::string property, QueryValue lower, QueryValue upper, bool includeLower,
                       bool includeUpper, bool caseSensitive, double epsilon) {
  Filter f;
  f.op_ = Op::Between;
  f.property_ = std::move(property);
  f.lower_ = std::move(lower);
  f.upper_ = std::move(upper);
  f.hasLower_ = f.hasUpper_ = true;
  f.includeLower_ = includeLower;
  f.includeUpper_ = includeUpper;
  f.caseSensitive_ = caseSensitive;
  f.epsilon_ = epsilon;
  return f;
}

Filter Filter::greaterThan(std::string property, QueryValue value, bool include, bool caseSensitive,
                           double epsilon) {
  Filter f =
      between(std::move(property), std::move(value), {}, include, true, caseSensitive, epsilon);
  // The empty upper value passed above is a placeholder; clearing this flag leaves the range open
  // at the top.
  f.hasUpper_ = false;
  return f;
}

Filter Filter::lessThan(std::string property, QueryValue value, bool include, bool caseSensitive,
                        double epsilon) {
  Filter f =
      between(std::move(property), {}, std::move(value), true, include, caseSensitive, epsilon);
  f.hasLower_ = false;
  return f;
}

Filter Filter::isNull(std::string property) {
  Filter f;
  f.op_ = Op::IsNull;
  f.property_ = std::move(property);
  f.caseSensitive_ = false;
  return f;
}

Filter Filter::isNotNull(std::string property) {
  Filter f = isNull(std::move(property));
  f.op_ = Op::IsNotNull;
  return f;
}

Filter Filter::startsWith(std::string property, std::string text, bool caseSensitive) {
  // The text sits in lower_, as for equalTo; just the operation differs.
  Filter f = equalTo(std::move(property), std::move(text), caseSensitive);
  f.op_ = Op::StartsWith;
  return f;
}

Filter Filter::endsWith(std::string property, std::string text, bool caseSensitive) {
  Filter f = equalTo(std::move(property), std::move(text), caseSensitive);
  f.op_ = Op::EndsWith;
  return f;
}

Filter Filter::contains(std::string property, std::string text, bool caseSensitive) {
  Filter f = equalTo(std::move(property), std::move(text), caseSensitive);
  f.op_ = Op::Contains;
  return f;
}

Filter Filter::allOf(std::vector<Filter> conditions) {
  Filter f;
  f.op_ = Op::And;
  f.children_ = std::move(conditions);
  return f;
}

Filter Filter::anyOf(std::vector<Filter> conditions) {
  Filter f;
  f.op_ = Op::Or;
  f.children_ = std::move(conditions);
  return f;
}

Filter Filter::negate(Filter condition) {
  Filter f;
  f.op_ = Op::Not;
  f.children_.push_back(std::move(condition));
  return f;
}

Filter Filter::andAlso(Filter condition) const& {
  // An And group is extended in place of nesting: And(a, b) with c gives And(a, b, c), whereas
  // Or(a, b) with c gives And(Or(a, b), c). A condition that is itself an And is still added as
  // one child.
  Filter f = op_ == Op::And ? *this : allOf({*this});
  f.children_.push_back(std::move(condition));
  return f;
}

Filter Filter::andAlso(Filter condition) && {
  if (op_ != Op::And) {
    // Built by push_back because an initializer list would copy this filter and its whole subtree.
    std::vector<Filter> group;
    group.reserve(2);
    group.push_back(std::move(*this));
    *this = allOf(std::move(group));
  }
  children_.push_back(std::move(condition));
  // The result is moved out, so the filter this was called on must not be read afterwards.
  return std::move(*this);
}

}  // namespace zelvora::objectdb
