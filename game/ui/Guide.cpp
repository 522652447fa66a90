#include "game/ui/Guide.h"

Guide* Guide::GetInstance()
{
    static Guide* instance = new Guide();
    return instance;
}

void Guide::Draw(Jorl::Graphics*) {}
