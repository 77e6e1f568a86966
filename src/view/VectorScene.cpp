/*
 * Keeps the drawing objects in a vector whose order is the stacking order, bottom first, with a
 * parallel vector of integer identifiers at the same positions and a separate list of selected
 * identifiers. Every method that removes or reorders objects does the same thing to both vectors,
 * so index i names the same object in each. Identifiers come from a counter that only grows and
 * that Clear does not reset, so an identifier is never handed out twice. Lookups by identifier are
 * linear searches of ids_.
 */
#include "view/VectorScene.h"

#include <algorithm>

namespace zc {

int VectorScene::IdAt(int index) const {
    // Identifiers start at 1 and only grow, so the −1 returned for an out-of-range index never
    // names an object.
    return index >= 0 && index < int(ids_.size()) ? ids_[size_t(index)] : -1;
}

int VectorScene::IndexOf(int id) const {
    // A linear search; identifiers are unique, so the first match is the only one.
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    return it == ids_.end() ? -1 : int(it - ids_.begin());
}

VectorObject* VectorScene::Find(int id) {
    const int i = IndexOf(id);
    // The pointer points into objects_ and becomes invalid after any later Add, Remove, Clear or
    // reordering.
    return i < 0 ? nullptr : &objects_[size_t(i)];
}

const VectorObject* VectorScene::Find(int id) const {
    const int i = IndexOf(id);
    return i < 0 ? nullptr : &objects_[size_t(i)];
}

int VectorScene::Add(VectorObject object) {
    objects_.push_back(std::move(object));
    ids_.push_back(nextId_);
    // Post-increment returns the identifier just stored. For example, the first Add returns 1 and
    // leaves nextId_ at 2.
    return nextId_++;
}

void VectorScene::Remove(int id) {
    const int i = IndexOf(id);
    if (i < 0)
        return;
    objects_.erase(objects_.begin() + i);
    ids_.erase(ids_.begin() + i);
    // Drops the identifier from the selection as well, so the selection never names a removed
    // object.
    std::erase(selected_, id);
}

void VectorScene::Clear() {
    // nextId_ is kept, so identifiers stay unique across a Clear.
    objects_.clear();
    ids_.clear();
    selected_.clear();
}

void VectorScene::BringToFront(int id) {
    const int i = IndexOf(id);
    if (i < 0)
        return;
    // Rotating [i, end) left by one moves the object to the top and shifts those above it down one
    // place. For example, ids [5,7,9] with 5 brought to the front become [7,9,5].
    std::rotate(objects_.begin() + i, objects_.begin() + i + 1, objects_.end());
    std::rotate(ids_.begin() + i, ids_.begin() + i + 1, ids_.end());
}

void VectorScene::SendToBack(int id) {
    const int i = IndexOf(id);
    if (i < 0)
        return;
    // Rotating [0, i+1) moves element i to the bottom. For example, ids [5,7,9] with 9 sent to the
    // back become [9,5,7].
    std::rotate(objects_.begin(), objects_.begin() + i, objects_.begin() + i + 1);
    std::rotate(ids_.begin(), ids_.begin() + i, ids_.begin() + i + 1);
}

int VectorScene::SelectedId(int n) const {
    return n >= 0 && n < int(selected_.size()) ? selected_[size_t(n)] : -1;
}

bool VectorScene::IsSelected(int id) const {
    return std::find(selected_.begin(), selected_.end(), id) != selected_.end();
}

void VectorScene::Select(int id, bool add) {
    if (!add)
        selected_.clear();
    // An unknown identifier is not added, but without add the old selection has already been
    // cleared. A duplicate is never appended.
    if (IndexOf(id) >= 0 && !IsSelected(id))
        selected_.push_back(id);
}

VectorObject* VectorScene::SingleSelected() {
    return selected_.size() == 1 ? Find(selected_[0]) : nullptr;
}

int VectorScene::ObjectAt(QPointF p, double tolerance) const {
    // Walks from the top of the stacking order down, so the top-most hit wins.
    for (int i = int(objects_.size()) - 1; i >= 0; --i)
        if (objects_[size_t(i)].Hit(p, tolerance))
            return ids_[size_t(i)];
    return -1;
}

} // namespace zc
