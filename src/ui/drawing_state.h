// Keeps the drawing colour, the viewport and the text style for a scope, for
// routines that have no end state of their own to hand on: whatever they set
// is put back when they return, so that no later routine draws with it by
// accident. Routines whose end state is part of what they do (the menu bar
// leaves red, a cell drawing white, Clear the bottom panel, the editor's
// cells the colour the readout takes) do not use it.
#pragma once

#include "ui/graph/graph.h"

namespace vexilo {

class KeepDrawingState {
public:
    KeepDrawingState() : saved_(graph::drawingState()) {}
    ~KeepDrawingState() { graph::restoreDrawingState(saved_); }
    KeepDrawingState(const KeepDrawingState&) = delete;
    KeepDrawingState& operator=(const KeepDrawingState&) = delete;

private:
    graph::DrawingState saved_;
};

}  // namespace vexilo
