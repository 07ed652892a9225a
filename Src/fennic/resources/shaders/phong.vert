// Phong: lit by light 0, back faces in the secondary colour.

varying float vertexAlpha;

void main()
{
    vec4 position = gl_Vertex;
    vec3 normal = gl_Normal;
    applyMirrorPlane(position, normal);
    setupLight0(position, normal, gl_SecondaryColor);
    vertexAlpha = gl_Color.a;
    gl_Position = gl_ModelViewProjectionMatrix * position;
}
