#pragma once

// The columns and rows of the case in which two users save the same thing at the same moment,
// both past the program's read-before-write checks when they write: the action and the values
// of each, the database request of OK at which both wait for the other, a statement counting
// the contested thing, and the messages the user whose save loses may hear.
void sameThingRows();
