// Photographs through libvips, in one include for the programs' commands: the library started,
// a photograph opened and checked, its rows read, and an image saved. The imaging folder's own
// files include the part they use.
#pragma once

#include "imaging/image_save.h"
#include "imaging/photograph.h"
#include "imaging/photograph_rows.h"
#include "imaging/vips_library.h"
