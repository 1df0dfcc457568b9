#include "online_snl/MultiplayerRoomWaiting.h"
