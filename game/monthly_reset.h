// The monthly competition: the reset at the first session of a new month,
// and the date stamp in GAMEINFO.FW at the end of every session.
//
// STAND-IN: CheckNewMonth does nothing yet; StampGameInfo writes the date.
#pragma once

void CheckNewMonth();
void StampGameInfo();
