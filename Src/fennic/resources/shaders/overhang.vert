// Overhang: phong-like, with the untransformed normal for the overhang test.

varying vec2 texCoord;
varying vec3 objectNormal;

void main()
{
    vec4 position = gl_Vertex;
    vec3 normal = gl_Normal;
    applyMirrorPlane(position, normal);
    setupLight0(position, normal, gl_BackMaterial.diffuse);
    texCoord = gl_MultiTexCoord0.xy;
    objectNormal = gl_Normal;
    gl_Position = gl_ModelViewProjectionMatrix * position;
}
