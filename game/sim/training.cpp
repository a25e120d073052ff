#include "game/sim/training.h"

#include "game/render/model.h"
#include "lib/platform/notyet.h"

uint16_t GatesLeft = 0;
int32_t TrainingScore = 0;
uint16_t TrainingHits = 0;

void BuildTrainingCourse() {
    NOT_YET_BUILT();
    TrainingScore = 0;
}

void SetupTrainingLevel(uint8_t level) {
    NOT_YET_BUILT();
    (void)level;
}

// Every gate whole, as the current and the next gate are drawn.
void DrawTrainingGate(uint16_t gate) {
    NOT_YET_BUILT();
    DrawObject(gate);
}

void UpdateTrainingCourse() { NOT_YET_BUILT(); }

void ResetTrainingState() {
    GatesLeft = 0;
    TrainingHits = 0;
    TrainingScore = 0;
}
