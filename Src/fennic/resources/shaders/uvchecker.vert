// UV checker: texture coordinates as sent.

varying vec2 texCoord;

void main()
{
    vec4 position = gl_Vertex;
    vec3 normal = gl_Normal;
    applyMirrorPlane(position, normal);
    setupLight0(position, normal, gl_BackMaterial.diffuse);
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * position;
}
