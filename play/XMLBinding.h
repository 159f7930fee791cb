#pragma once
// The binding between the content documents and their records: each record type has one table
// (XMLBinding<T>::kFields) from element and attribute names to members, and ReadRecord walks a node
// once against it. The rules every document shares:
//   - a member is an attribute or a child element; a list member takes every child of its name, in
//     document order; a single member takes the first occurrence;
//   - elements and attributes may come in any order; names the table does not know are ignored;
//   - a missing member keeps its default;
//   - numbers and booleans use the XML Schema forms, read in the C locale whatever the process
//     locale is; a value that does not parse, or a number that is not finite, throws
//     XMLValueException and the whole document is refused.
// Internal to the document loaders; records and callers never see pugixml.

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kelv::xmlbind {

// A value that does not parse as its type. Carries the byte offset of the node in the document so
// that the dump can say where.
class XMLValueException : public std::runtime_error {
public:
    XMLValueException(const std::string& message, ptrdiff_t offset)
        : std::runtime_error(message), mOffset(offset) {}
    ptrdiff_t Offset() const { return mOffset; }

private:
    ptrdiff_t mOffset;
};

// XML Schema values. Each throws XMLValueException (naming the element or attribute, and where
// `node` lies in the document) on failure.
float ParseFloat(std::string_view text, const char* name, const pugi::xml_node& node);
int32_t ParseInt32(std::string_view text, const char* name, const pugi::xml_node& node);
bool ParseBool(std::string_view text, const char* name, const pugi::xml_node& node);

// The text content of an element: its character data and CDATA sections, concatenated.
std::string ElementText(const pugi::xml_node& node);
// The same without a copy for the usual element of one text: a view into the document, or into
// `scratch` when the text comes in pieces. Valid while both live.
std::string_view ElementTextView(const pugi::xml_node& node, std::string& scratch);

// ============================================================================================
// [SECTION] Tables
// ============================================================================================
enum class XMLFieldForm : uint8_t { Attribute, Element, List };

template <class T>
struct XMLField {
    const char* mName;
    XMLFieldForm mForm;
    // `node` is the member's element, or for an attribute the element that carries it.
    void (*mRead)(T& record, const pugi::xml_node& node, const pugi::xml_attribute& attribute);
};

// Specialised once per record type with `static constexpr XMLField<T> kFields[]`.
template <class T>
struct XMLBinding;

template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {
    using Inner = V;
};
template <class V>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {
    using Inner = V;
};

template <class T>
void ReadRecord(const pugi::xml_node& node, T& record);

template <class V>
void ReadScalar(std::string_view text, const char* name, const pugi::xml_node& node, V& out) {
    if constexpr (std::is_same_v<V, float>) {
        out = ParseFloat(text, name, node);
    } else if constexpr (std::is_same_v<V, int32_t>) {
        out = ParseInt32(text, name, node);
    } else if constexpr (std::is_same_v<V, bool>) {
        out = ParseBool(text, name, node);
    } else {
        static_assert(sizeof(V) == 0, "no XML reading for this member type");
    }
}

template <auto Member>
void ReadMember(typename MemberTraits<decltype(Member)>::Class& record, const pugi::xml_node& node,
                const pugi::xml_attribute& attribute) {
    using V = typename MemberTraits<decltype(Member)>::Value;
    V& target = record.*Member;
    if constexpr (IsVector<V>::value) {
        target.emplace_back();
        ReadRecord(node, target.back());
    } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
        target = attribute ? std::string(attribute.value()) : ElementText(node);
    } else if constexpr (IsOptional<V>::value) {
        target.emplace();
        ReadRecord(node, *target);
    } else if (attribute) {
        ReadScalar(attribute.value(), attribute.name(), node, target);
    } else {
        std::string scratch;
        ReadScalar(ElementTextView(node, scratch), node.name(), node, target);
    }
}

template <auto Member>
constexpr XMLField<typename MemberTraits<decltype(Member)>::Class> Attr(const char* name) {
    return {name, XMLFieldForm::Attribute, &ReadMember<Member>};
}
template <auto Member>
constexpr XMLField<typename MemberTraits<decltype(Member)>::Class> Elem(const char* name) {
    return {name, XMLFieldForm::Element, &ReadMember<Member>};
}
template <auto Member>
constexpr XMLField<typename MemberTraits<decltype(Member)>::Class> List(const char* name) {
    return {name, XMLFieldForm::List, &ReadMember<Member>};
}

bool NameEquals(const char* a, const char* b);

// The index of the member of that form and name, or -1. The search starts at `hint`, the member
// after the last one found: documents list members in the table's order, so the first comparison
// nearly always matches, and any other order still finds every member.
template <class T>
int FindField(bool attribute, const char* name, size_t& hint) {
    constexpr auto& fields = XMLBinding<T>::kFields;
    constexpr size_t count = std::size(fields);
    for (size_t n = 0; n < count; ++n) {
        size_t i = hint + n < count ? hint + n : hint + n - count;
        if ((fields[i].mForm == XMLFieldForm::Attribute) == attribute && NameEquals(fields[i].mName, name)) {
            hint = i + 1 < count ? i + 1 : 0;
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <class T>
void ReadRecord(const pugi::xml_node& node, T& record) {
    constexpr auto& fields = XMLBinding<T>::kFields;
    static_assert(std::size(fields) <= 64, "the first-occurrence mask holds 64 members");
    uint64_t seen = 0;
    size_t hint = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        int i = FindField<T>(true, a.name(), hint);
        if (i < 0 || (seen & (uint64_t{1} << i))) continue;
        seen |= uint64_t{1} << i;
        fields[i].mRead(record, node, a);
    }
    hint = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        int i = FindField<T>(false, child.name(), hint);
        if (i < 0) continue;
        if (fields[i].mForm != XMLFieldForm::List) {
            if (seen & (uint64_t{1} << i)) continue;
            seen |= uint64_t{1} << i;
        }
        fields[i].mRead(record, child, pugi::xml_attribute());
    }
}

}  // namespace kelv::xmlbind
