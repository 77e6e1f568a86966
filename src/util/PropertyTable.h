#pragma once
// A settings class as a table of its members for the property stream: the class lists each
// key once (name, kind, member) and gets from here its values by position, its stream and
// the reading back of one. Owner names its stream class in `Owner::ClassName`.
#include "util/UPropertyStream.h"

#include <QByteArrayView>

#include <array>
#include <cstddef>

namespace zc {

template <class Owner> struct PropEntry {
    using Member = std::variant<std::int32_t Owner::*, bool Owner::*, QString Owner::*>;
    PropSpec spec;
    Member member;
};

template <class Owner, std::size_t N> class PropTable {
  public:
    explicit PropTable(const PropEntry<Owner> (&entries)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            entries_[i] = entries[i];
            specs_[i] = entries[i].spec;
        }
    }

    static constexpr int Count() { return int(N); }
    std::span<const PropSpec> Specs() const { return specs_; }

    PropValue Value(const Owner& owner, int index) const {
        return std::visit([&](auto m) -> PropValue { return owner.*m; }, entries_[std::size_t(index)].member);
    }

    // A value of another type than the member's is ignored.
    void SetValue(Owner& owner, int index, const PropValue& value) const {
        std::visit(
            [&](auto m) {
                using T = std::decay_t<decltype(owner.*m)>;
                if (auto p = std::get_if<T>(&value))
                    owner.*m = *p;
            },
            entries_[std::size_t(index)].member);
    }

    QByteArray Write(const Owner& owner) const {
        std::vector<PropValue> values;
        values.reserve(N);
        for (int i = 0; i < Count(); ++i)
            values.push_back(Value(owner, i));
        return WritePropertyStream(Owner::ClassName, specs_, values);
    }

    // Takes over the values a stream of ours holds; false, with `owner` untouched, for
    // anything else.
    bool Read(Owner& owner, QByteArrayView data) const {
        const auto records = ReadPropertyStream(data, Owner::ClassName, specs_);
        if (!records)
            return false;
        for (const auto& r : *records)
            SetValue(owner, r.index, r.value);
        return true;
    }

    bool Equal(const Owner& a, const Owner& b) const {
        for (int i = 0; i < Count(); ++i)
            if (Value(a, i) != Value(b, i))
                return false;
        return true;
    }

  private:
    std::array<PropEntry<Owner>, N> entries_{};
    std::array<PropSpec, N> specs_{};
};

} // namespace zc
