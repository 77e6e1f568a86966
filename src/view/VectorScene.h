#pragma once
// The drawing board's object list: identifiers, stacking order (first drawn first), the
// selection in the order it was made, and the defaults the next created object receives.
// UI-free; the vector view shows it and drives it with the mouse.
#include "view/VectorObject.h"

#include <vector>

namespace zc {

class VectorScene {
  public:
    // Defaults copied into every object created next.
    VectorObject NextObject;

    int ObjectCount() const { return int(objects_.size()); }
    // Identifier of the n-th object from the bottom of the stacking order; −1 when out of range.
    int IdAt(int index) const;
    int IndexOf(int id) const;
    VectorObject* Find(int id);
    const VectorObject* Find(int id) const;
    // Appends on top; returns its identifier (never reused within the scene).
    int Add(VectorObject object);
    void Remove(int id);
    void Clear();
    void BringToFront(int id);
    void SendToBack(int id);
    const std::vector<VectorObject>& Objects() const { return objects_; }

    int SelectedCount() const { return int(selected_.size()); }
    int SelectedId(int n) const;
    bool IsSelected(int id) const;
    void Select(int id, bool add = false);
    void UnselectAll() { selected_.clear(); }
    // The one selected object; null when none or several are selected.
    VectorObject* SingleSelected();

    // The top-most object within `tolerance` bitmap pixels of the point; −1 when none.
    int ObjectAt(QPointF bitmapPoint, double tolerance) const;

  private:
    std::vector<VectorObject> objects_;
    std::vector<int> ids_; // parallel to objects_
    std::vector<int> selected_;
    int nextId_ = 1;
};

} // namespace zc
