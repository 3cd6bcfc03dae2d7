#include "associations/associationentry.h"

// The bundle's registration lives with the rest of the desktop layer (launchservices.cpp).

void scheduleFirstRunAssociationPrompt(QWidget *)
{
}
