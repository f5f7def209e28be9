// The maker's framed banner, shown by the utility when it ends.
#pragma once

// Writes six lines at the cursor, indented by 12 columns: a light grey
// frame around the block-letter logo (blue) and the support texts (green).
// The last line is not ended.
void MakerBanner();
