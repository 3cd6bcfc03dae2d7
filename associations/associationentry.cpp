#include "associations/associationentry.h"

void macRegisterApplicationBundle()
{
}

void scheduleFirstRunAssociationPrompt(QWidget *)
{
}
