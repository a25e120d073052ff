// Part animation: animation sequences of the objects and their turning
// parts.
#pragma once

// Once per frame: steps every object's animation.
void AnimateObjectParts();
