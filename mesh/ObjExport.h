// The material side of an OBJ export.
#pragma once

class CMaterial;
class SStdioFile;

// Names the material for the faces that follow. The MTL library that
// describes it belongs to the export's file frame.
void AddOBJMtl(SStdioFile& file, CMaterial* material);
