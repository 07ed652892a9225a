// Texture coordinates through texture matrix 0 (textures sit centred in
// power-of-two GL textures); back faces in the back material's diffuse colour.

varying vec2 texCoord;

void main()
{
    vec4 position = gl_Vertex;
    vec3 normal = gl_Normal;
    applyMirrorPlane(position, normal);
    setupLight0(position, normal, gl_BackMaterial.diffuse);
    texCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
    gl_Position = gl_ModelViewProjectionMatrix * position;
}
