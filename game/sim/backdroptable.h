// The backdrop table: the images on the faces of the sky, drawn at random
// from the mission's backdrop seed, and the backdrop objects that the
// mission's flight groups place.
#pragma once

// Fills the table's entries from GetRandom (the mission load sets the
// register to the mission's backdrop seed around the call).
void BuildBackdropTable();
// Places the backdrop objects of the mission's groups (object types with the
// backdrop kind bit), after BuildBackdropTable.
void PlaceBackdropObjects();
