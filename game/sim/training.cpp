#include "game/sim/training.h"

#include "lib/platform/notyet.h"

uint16_t GatesLeft = 0;
int32_t TrainingScore = 0;

void BuildTrainingCourse() {
    NOT_YET_BUILT();
    TrainingScore = 0;
}

void SetupTrainingLevel(uint8_t level) {
    NOT_YET_BUILT();
    (void)level;
}

void ResetTrainingState() {
    GatesLeft = 0;
    TrainingScore = 0;
}
