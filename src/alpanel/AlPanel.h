// TAligningPanel: a panel that lays its children out again, in proportion,
// every time its own size changes.
//
// While AligningActive is on, each size message moves every child in
// proportion to the change of the panel's width and height, resizes child
// panels and bevels as well when SizePanelsBevels is on, keeps each label
// that names a FocusControl at its pixel offset from that control when
// GlueLabels is on, and stops shrinking the layout below MinWidth by
// MinHeight. The unrounded geometry of every child is kept from one size
// message to the next as Float48 values in one TChildGeometry record per
// child, so that repeated resizing does not drift; only rounded values reach
// the children.
//
// The panel owns its record array (FGeometry); nothing else frees it. The
// array's memory comes from a replaceable pair of functions
// (SetGeometryMemory), so that its making and release can be watched.
//
// The panel module (this file and Float48.h) is namespace alpanel, named
// after the folder, the library and the include prefix it comes from, so
// that a qualified name says where to find it; the class library it builds
// on stays in cl. The names inside are those the stored forms and the
// callers know: a stored form names the class "TAligningPanel", unqualified,
// as the class information registers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "alpanel/Float48.h"
#include "alpanel/Float48Scale.h"
#include "base/SysUtils.h"
#include "controls/CustomPanel.h"

namespace alpanel {

// The unrounded geometry of one child, or for a glued label its offsets from
// its focus control (Width: the control's Left minus the label's; Height:
// the control's Top minus the label's). A field that is zero has not been
// captured yet.
struct TChildGeometry {
  Float48 Left;
  Float48 Top;
  Float48 Width;
  Float48 Height;
};
static_assert(sizeof(TChildGeometry) == 24, "records are 24 bytes back to back");

// What a pass needs to know of a child's class: whether it is a panel or a
// bevel (which SizePanelsBevels sizes) or a label (which may be glued). The
// kinds cannot overlap, as each class has one line of ancestors.
enum class TChildKind : std::uint8_t { Other, PanelOrBevel, Label };

// A changing write to a guarded property while AligningActive is on.
class ECannotAssignToActive : public cl::Exception {
 public:
  ECannotAssignToActive() : cl::Exception("Cannot assign when AligningActive") {}
};

// More children than the record array can hold (2730).
class ETooManyControls : public cl::Exception {
 public:
  ETooManyControls() : cl::Exception("Too many controls to handle") {}
};

class TAligningPanel : public cl::TCustomPanel {
  CL_CLASS(TAligningPanel)
 public:
  // The most records one array holds: 2730 records of 24 bytes are 65,520
  // bytes, the largest block the format was laid out for.
  static constexpr int MaxGeometryCount = 2730;

  explicit TAligningPanel(cl::TComponent* owner);
  ~TAligningPanel() override;

  // Switching on makes zeroed records for the children there are (or clears
  // the ones it holds); switching off releases them.
  bool AligningActive() const { return FAligningActive; }
  void SetAligningActive(bool value);
  // Written at any time, never checked: the next re-layout uses them. They
  // are pixels of the layout, and so the panel's own scaling (ChangeScale,
  // as a form is scaled to a denser screen) scales them with the children,
  // as lengths from 0, so that the clamp stays in proportion to the
  // layout it stops.
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int value) { FMinHeight = value; }
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int value) { FMinWidth = value; }
  // These four cannot change while AligningActive is on
  // (ECannotAssignToActive); writing the current value is always allowed.
  bool MoveHorizontaly() const { return FMoveHorizontaly; }
  void SetMoveHorizontaly(bool value);
  bool MoveVerticaly() const { return FMoveVerticaly; }
  void SetMoveVerticaly(bool value);
  bool SizePanelsBevels() const { return FSizePanelsBevels; }
  void SetSizePanelsBevels(bool value);
  bool GlueLabels() const { return FGlueLabels; }
  void SetGlueLabels(bool value);

  // Read-only views of the internal state, for tests and diagnostics.
  const TChildGeometry* Geometry() const { return FGeometry; }
  std::int32_t GeometryCount() const { return FGeometryCount; }
  bool FirstSize() const { return FFirstSize; }
  std::int32_t PrevHeight() const { return FPrevHeight; }
  std::int32_t PrevWidth() const { return FPrevWidth; }

  void Dispatch(cl::TMessage& message) override;

  // The pair of functions that every panel's records are taken from and
  // given back to: cl::AllocMemZeroed and cl::FreeMem unless replaced.
  // Allocate gives a zeroed block of the size asked for, or raises
  // cl::EOutOfMemory; Release takes a block that Allocate gave, or null.
  struct TGeometryMemory {
    void* (*Allocate)(std::size_t size);
    void (*Release)(void* block) noexcept;
  };
  // Makes `memory` the pair that records are made and released with from
  // now on, and gives back the pair it replaces, so that a caller (a test
  // that counts blocks or makes an allocation fail) can put it back. A
  // record array goes back to the Release that is current when it is
  // released, so a replacement must accept the blocks that panels hold at
  // the time, or be set while they hold none.
  static TGeometryMemory SetGeometryMemory(TGeometryMemory memory);

 protected:
  // WM_PARENTNOTIFY: after the inherited handling, switches aligning off
  // when the number of children no longer matches the records.
  void HandleParentNotify(cl::TMessage& message);
  // WM_SIZE: the proportional re-layout.
  void HandleSize(cl::TMessage& message);
  // Scales MinWidth and MinHeight, then the panel and its children as any
  // container's. The children's places are the scaled ones from then on:
  // the size messages the scaling itself causes run no re-layout, the
  // records are captured afresh from the scaled children at the next one,
  // and a reference size already taken is scaled with them, so that the
  // next re-layout scales from the scaled design.
  void ChangeScale(int m, int d) override;

 private:
  // One of the four bounds of a child that a pass writes.
  enum class TBound { Left, Top, Width, Height };

  // What a pass started with: its records, told apart by their generation
  // (new records may lie where released ones did), and the number of
  // children, which is also the number of records. Any write of the pass
  // can run handlers that change these; the pass then ends.
  struct TPassStart {
    std::uint32_t Generation;
    int ChildCount;
  };

  // Gives records for exactly `count` children, keeping those the panel
  // holds when their count matches and otherwise making all of them afresh,
  // zeroed. Raises as AllocateGeometry does.
  void MatchGeometryToChildren(int count);
  // The factor one axis scales by in this pass, effective over reference
  // size, as the stored Float48 that every field of the axis is multiplied
  // by, taken apart once for the whole pass; none when the axis does not
  // move or either size is 0.
  static std::optional<Float48Scale> ScaleFactor(bool move, std::int32_t reference,
                                                 std::int32_t effective);
  // What a pass reads at every child and only a handler can change: the
  // child lists, the records and the options. A pass keeps it in a local
  // and takes it again (View) after every write that may have run code.
  struct TPassView {
    cl::TControl* const* Windowless;
    std::size_t WindowlessCount;
    cl::TWinControl* const* Windowed;
    TChildGeometry* Geometry;
    bool SizePanelsBevels;
    bool GlueLabels;
    // Child `i` as Controls(i) gives it, for an index the pass has checked
    // against the number of children.
    cl::TControl* Child(int i) const {
      const auto k = static_cast<std::size_t>(i);
      return k < WindowlessCount ? Windowless[k] : Windowed[k - WindowlessCount];
    }
  };
  // The child lists, the records and the options as the panel holds them
  // now, for a pass to keep until its next write one by one.
  TPassView View() const;
  // The scaling pass over every child in child order; gives false when a
  // handler ended the pass. The arithmetic's errors leave it as they arise,
  // with what was stored and written before them kept.
  [[nodiscard]] bool ScaleChildren(const std::optional<Float48Scale>& horizontal,
                                   const std::optional<Float48Scale>& vertical,
                                   const TPassStart& start);
  // One child's part of the scaling pass as the writes one by one, left,
  // width, top, height, each as ScaleBound makes it; gives false when a
  // handler ended the pass. Out of line, so that the pass's loop holds
  // little more than the writes at once that nearly every child takes.
  [[nodiscard]] bool ScaleChildOneByOne(cl::TControl& child, TChildGeometry& r,
                                        const std::optional<Float48Scale>& horizontal,
                                        const std::optional<Float48Scale>& vertical, bool sized,
                                        const TPassStart& start);
  // One child's part of the scaling pass as one write: its record scaled
  // and its new bounds stored when the child can take them all at once,
  // since none of its writes one by one would run any code
  // (cl::TControl::WriteBoundsAtOnce, against `marked`, MarkedSpan() as it
  // is). Gives false, with the child and its record as they were, when it
  // cannot, or when the arithmetic raises: the caller then scales and
  // writes the bounds one by one, which meets the same error where it
  // arises. `sized`: the child's width and height are scaled too.
  bool ScaleChildAtOnce(cl::TControl& child, TChildGeometry& r,
                        const std::optional<Float48Scale>& horizontal,
                        const std::optional<Float48Scale>& vertical, bool sized,
                        const cl::TControl::TSpan& marked);
  // Scales `field` by `factor` into one bound of `child`, capturing it from
  // the child first while it is zero; gives false when a handler ended the
  // pass. Raises EInvalidOp, after storing, for a product that rounds
  // beyond 32 bits, and EOverflow, storing nothing, beyond the Float48
  // range.
  [[nodiscard]] bool ScaleBound(cl::TControl& child, TBound bound, Float48& field,
                                const Float48Scale& factor, const TPassStart& start);
  // The glue pass: every glued label at its offsets from its focus control;
  // gives false when a handler ended the pass, or took a label's focus
  // control away or changed it. Raises EInvalidOp for a coordinate beyond
  // 32 bits.
  [[nodiscard]] bool GlueLabelsToFocusControls(const TPassStart& start);
  // The kinds of the `count` children (ControlCount()), found again when
  // the child lists changed since they were; null, and the pass asks each
  // child's class, when no room for them could be had. Valid until the
  // child lists change: a pass that may have run a handler looks again
  // (KindsStillValid).
  const TChildKind* ChildKinds(int count);
  bool KindsStillValid() const { return FChildKindsGeneration == ChildListGeneration(); }
  // The one way a pass writes a child: writes `value` into `bound` of
  // `child`, then gives whether the pass may go on, that is whether the
  // records and the number of children are still those it started with.
  [[nodiscard]] bool WriteBound(cl::TControl& child, TBound bound, int value,
                                const TPassStart& start);

  // Raises ECannotAssignToActive while AligningActive is on; otherwise
  // gives false.
  bool CheckNotActive();
  // Makes FGeometryCount zeroed records (none for a count of 0 or less).
  // Raises ETooManyControls above MaxGeometryCount, or EOutOfMemory; after a
  // failure FGeometryCount is 0 and no array is held.
  void AllocateGeometry();
  void ClearGeometry();
  // Releases the records; FGeometry is null and FGeometryCount 0 afterwards.
  void FreeGeometry();
  void SetGuarded(bool& field, bool value);

  TChildGeometry* FGeometry;
  std::int32_t FGeometryCount;
  bool FFirstSize;
  std::int32_t FPrevHeight;
  std::int32_t FPrevWidth;
  bool FAligningActive;
  bool FMoveHorizontaly;
  bool FMoveVerticaly;
  bool FSizePanelsBevels;
  bool FGlueLabels;
  std::int32_t FMinHeight;
  std::int32_t FMinWidth;
  // Set while ChangeScale runs: a size message then takes no re-layout.
  bool FScaling = false;
  // Counts every making and release of records. A re-layout compares it
  // after each write it makes, because new records may lie at the very
  // address of the ones a handler released, so the pointer alone cannot
  // tell that they were remade.
  std::uint32_t FGeometryGeneration = 0;
  // Each child's kind, in child order, kept from pass to pass while the
  // child lists stay as they were (cl::TWinControl::ChildListGeneration,
  // which FChildKindsGeneration holds as it was when they were found): a
  // class test costs a virtual call at every child of every pass, and a
  // child's class never changes.
  std::vector<TChildKind> FChildKinds;
  std::uint32_t FChildKindsGeneration = 0;
};

}  // namespace alpanel
